#pragma once

#include <QEvent>
#include <QObject>
#include <QPointer>

#include <deque>
#include <memory>
#include <vector>

namespace orvinel {

// The user's input while a long command runs with the window painting. It
// is held back, since the command works on the views as they were, and
// given on in order once the command has ended, as if it had waited in the
// system's queue: a shortcut to the action Qt matched it to, a key to the
// widget that has the focus by then (where the command before may have put
// it), a click or a wheel turn to its widget, a close to its window. A
// command given on that runs long holds what comes meanwhile behind what is
// still held. Escape, while a command runs, asks it to stop instead.
class HeldInput final : public QObject {
public:
    explicit HeldInput(QObject* parent = nullptr) : QObject(parent) {}
    ~HeldInput() override;

    // Input from here on is held, until as many Release() calls; then what
    // was held is given on from the event loop.
    void Hold();
    void Release();
    // Whether Escape was pressed while held, forgotten once asked.
    bool TakeStopRequest() { return std::exchange(stopRequested_, false); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Held {
        QPointer<QObject> receiver;
        std::unique_ptr<QEvent> event;
    };

    bool hold(QObject* receiver, const QEvent& event);
    void watch(bool on);
    void scheduleGiving();
    void giveNext();
    void give(Held& held);

    std::deque<Held> held_;
    std::vector<const QEvent*> giving_;  // given on now, nested: let through
    int holds_ = 0;
    bool watching_ = false;
    bool givingScheduled_ = false;
    bool stopRequested_ = false;
};

}  // namespace orvinel
