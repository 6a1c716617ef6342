#pragma once

#include "util/TextSearch.h"

#include <QObject>

#include <chrono>
#include <functional>

class QLabel;

namespace orvinel {

// Waits on for a search past its time limit with the window answering: it
// draws itself and runs its timers, the bar says how to stop, and the user's
// input is held back (the text must stay as the search has it) but for
// Escape, which stops the search.
class EscapableWait final : public QObject, public SearchPatience {
public:
    explicit EscapableWait(QLabel& message) : message_(message) {}

    bool WaitOn(const std::function<bool(std::chrono::milliseconds)>& waitFor) const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel& message_;
    mutable bool stopped_ = false;
};

}  // namespace orvinel
