/*
 * Waits in turns of 20 milliseconds, processing the window's events between turns, until the
 * search reports done or Escape stops it, then restores the bar's previous message.
 */
#include "EscapableWait.h"

#include <QCoreApplication>
#include <QLabel>

namespace orvinel {

bool EscapableWait::WaitOn(const std::function<bool(std::chrono::milliseconds)>& waitFor) const
{
    const QString before = message_.text();
    message_.setText(QObject::tr("Searching... Escape stops the search"));
    input_.Hold();
    bool done = false;
    while (!(done = waitFor(std::chrono::milliseconds(20))) && !input_.TakeStopRequest())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    input_.Release();
    message_.setText(before);
    return done;
}

}  // namespace orvinel
