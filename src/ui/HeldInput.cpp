#include "HeldInput.h"

#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace orvinel {

namespace {
bool IsEscape(const QEvent& event)
{
    switch (event.type()) {
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        return static_cast<const QKeyEvent&>(event).key() == Qt::Key_Escape;
    case QEvent::Shortcut:
        return static_cast<const QShortcutEvent&>(event).key() == QKeySequence(Qt::Key_Escape);
    default:
        return false;
    }
}

bool IsKey(const QEvent& event)
{
    return event.type() == QEvent::KeyPress || event.type() == QEvent::KeyRelease;
}

// Whether the object is a dialog that is up and keeps input from the other
// windows, or a part of it (a widget, an action or a shortcut of it).
bool InModalDialog(const QObject* object)
{
    const QWidget* modal = QApplication::activeModalWidget();
    if (!modal)
        return false;
    for (; object; object = object->parent()) {
        if (object->isWindowType())
            return object == modal->windowHandle();
        if (object->isWidgetType())
            return static_cast<const QWidget*>(object)->window() == modal;
    }
    return false;
}
}  // namespace

HeldInput::~HeldInput()
{
    watch(false);
}

void HeldInput::Hold()
{
    if (holds_++ == 0)
        stopRequested_ = false;
    watch(true);
}

void HeldInput::Release()
{
    if (holds_ > 0 && --holds_ == 0)
        scheduleGiving();
}

void HeldInput::watch(bool on)
{
    if (on == watching_)
        return;
    watching_ = on;
    if (on)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

bool HeldInput::eventFilter(QObject* watched, QEvent* event)
{
    if (holds_ == 0 && held_.empty())
        return false;
    // What is given on goes through, and what it makes of itself on its way
    // from a window to a widget.
    if (!giving_.empty() && (giving_.back() == event || (!watched->isWindowType() && holds_ == 0)))
        return false;
    // A dialog that came up while work runs (a report of an error met by a
    // timer's work) is answered meanwhile.
    if (holds_ > 0 && InModalDialog(watched))
        return false;
    if (holds_ > 0 && IsEscape(*event)) {
        // Claimed, so that no shortcut takes it, and spent on the stop.
        if (event->type() != QEvent::KeyRelease)
            stopRequested_ = true;
        event->accept();
        return true;
    }
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // Qt goes on to match the key to a shortcut, which is held as such,
        // or to hand it on as a key press, which is held.
        return false;
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        // A drop cannot wait: the dragged data goes with the drag.
        event->ignore();
        return true;
    case QEvent::MouseMove:
        // Hovering changes nothing; a drag does.
        if (static_cast<QMouseEvent*>(event)->buttons() == Qt::NoButton)
            return false;
        return hold(watched, *event);
    case QEvent::Close:
        // The user's close, from the window system; the program's own
        // closes (a tooltip's, a dialog's) go on.
        if (!event->spontaneous())
            return false;
        event->ignore();
        return hold(watched, *event);
    case QEvent::Shortcut:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
        return hold(watched, *event);
    default:
        return false;
    }
}

bool HeldInput::hold(QObject* receiver, const QEvent& event)
{
    held_.push_back({receiver, std::unique_ptr<QEvent>(event.clone())});
    return true;
}

void HeldInput::scheduleGiving()
{
    if (std::exchange(givingScheduled_, true))
        return;
    QTimer::singleShot(0, this, [this] {
        givingScheduled_ = false;
        giveNext();
    });
}

// One held event at a time, from the event loop: one that opens a dialog
// gives the dialog the keys held after it, as the system's queue would.
void HeldInput::giveNext()
{
    if (holds_ > 0)
        return;  // a command runs; its end gives on
    if (held_.empty()) {
        if (giving_.empty())
            watch(false);
        return;
    }
    // A dialog that is up takes what follows once it has the keys; a
    // shortcut of a window behind it waits until it has closed.
    if (QWidget* modal = QApplication::activeModalWidget();
        modal && (!modal->isActiveWindow() ||
                  (held_.front().event->type() == QEvent::Shortcut && !InModalDialog(held_.front().receiver)))) {
        QTimer::singleShot(20, this, [this] { scheduleGiving(); });
        return;
    }
    Held next = std::move(held_.front());
    held_.pop_front();
    // Scheduled first: an event that opens a dialog returns only once the
    // dialog has closed, and the dialog's loop gives on meanwhile.
    scheduleGiving();
    give(next);
}

void HeldInput::give(Held& held)
{
    QObject* receiver = held.receiver;
    if (!receiver)
        return;
    QEvent& event = *held.event;
    // A key goes where the keys go now: a command before it, or a dialog it
    // opened, may have moved them.
    if (IsKey(event)) {
        if (QWidget* focus = QApplication::focusWidget())
            receiver = focus;
    }
    giving_.push_back(&event);
    if (event.type() == QEvent::Close) {
        if (auto* widget = qobject_cast<QWidget*>(receiver))
            widget->close();
        else if (auto* window = qobject_cast<QWindow*>(receiver))
            window->close();
    } else {
        QCoreApplication::sendEvent(receiver, &event);
    }
    giving_.pop_back();
}

}  // namespace orvinel
