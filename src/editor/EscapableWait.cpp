#include "EscapableWait.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>

namespace orvinel {

bool EscapableWait::WaitOn(const std::function<bool(std::chrono::milliseconds)>& waitFor) const
{
    const QString before = message_.text();
    message_.setText(QObject::tr("Searching... Escape stops the search"));
    stopped_ = false;
    auto* self = const_cast<EscapableWait*>(this);
    qApp->installEventFilter(self);
    bool done = false;
    while (!(done = waitFor(std::chrono::milliseconds(20))) && !stopped_)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    qApp->removeEventFilter(self);
    message_.setText(before);
    return done;
}

bool EscapableWait::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // Claimed, so that no shortcut runs: the key comes as a key press.
        event->accept();
        return true;
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
            stopped_ = true;
        return true;
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::Close:
        return true;
    default:
        return QObject::eventFilter(watched, event);
    }
}

}  // namespace orvinel
