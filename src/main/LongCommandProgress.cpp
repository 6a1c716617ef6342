/*
 * Nested Begin/End pairs count as one command. Tell shows its progress in the hint panel once it
 * has run longer than the delay, saving the panel's text and holding input at the first show; both
 * are given back at the outermost End.
 */
#include "LongCommandProgress.h"

#include "util/Progress.h"

#include <QCoreApplication>
#include <QLabel>

#include <algorithm>

namespace orvinel {

namespace {
// The window paints this often while a command runs: often enough to look
// alive, seldom enough to cost the command little.
constexpr std::chrono::milliseconds kPaintEvery{50};
}  // namespace

void LongCommandProgress::Begin()
{
    if (depth_++ > 0)
        return;
    began_ = Clock::now();
    shown_ = false;
    what_.clear();
}

void LongCommandProgress::End()
{
    if (depth_ == 0 || --depth_ > 0)
        return;
    if (std::exchange(shown_, false)) {
        hintPanel_.setText(hintBefore_);
        input_.Release();
    }
}

void LongCommandProgress::Tell(std::string_view what, std::uint64_t done, std::uint64_t total, bool canStop)
{
    const Clock::time_point now = Clock::now();
    // Until progress is shown, the wait runs from Begin and is measured against the delay;
    // afterwards it runs from the last paint against 50 ms. Outside a command nothing shows.
    if (depth_ == 0 || now - (shown_ ? shownAt_ : began_) < (shown_ ? kPaintEvery : delay_))
        return;
    if (!shown_) {
        shown_ = true;
        hintBefore_ = hintPanel_.text();
        input_.Hold();
    }
    what_ = QString::fromLocal8Bit(what.data(), static_cast<qsizetype>(what.size()));
    // A zero total reads as 100; done is capped at total, so 7 of 4 gives 100.
    const std::uint64_t percent = total == 0 ? 100 : 100 * std::min(done, total) / total;
    if (!canStop) {
        hintPanel_.setText(QStringLiteral("%1... %2%").arg(what_).arg(percent));
        hintPanel_.window()->repaint();
        shownAt_ = Clock::now();
        return;
    }
    hintPanel_.setText(QStringLiteral("%1... %2% (Escape stops)").arg(what_).arg(percent));
    QCoreApplication::processEvents();
    shownAt_ = Clock::now();
    if (input_.TakeStopRequest())
        throw WorkStopped();
}

}  // namespace orvinel
