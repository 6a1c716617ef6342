#pragma once

#include "ui/HeldInput.h"
#include "util/Progress.h"

#include <QString>

#include <chrono>
#include <cstdint>
#include <string_view>

class QLabel;

namespace orvinel {

// A command that runs longer than a moment says in the status bar what it
// is doing and how far it has come, and the window paints meanwhile; the
// user's input waits its turn (HeldInput), and Escape stops the command
// where it tells its progress, which it does only where stopping leaves
// everything as it was.
class LongCommandProgress {
public:
    // How long a command runs before its progress shows.
    static constexpr std::chrono::milliseconds kDefaultDelay = kLongWorkShown;

    LongCommandProgress(QLabel& hintPanel, std::chrono::milliseconds delay = kDefaultDelay)
        : hintPanel_(hintPanel), delay_(delay)
    {
    }

    // A command begins and ends; commands run inside one another count as one.
    void Begin();
    void End();
    // A command's run, ended however it is left.
    class Run {
    public:
        explicit Run(LongCommandProgress& progress) : progress_(progress) { progress_.Begin(); }
        ~Run() { progress_.End(); }
        Run(const Run&) = delete;
        Run& operator=(const Run&) = delete;

    private:
        LongCommandProgress& progress_;
    };
    // The command's progress. Where the command can stop, the window runs
    // its events and this throws WorkStopped once Escape was pressed; where
    // it cannot, the window is only painted, and what the user does waits
    // in the system's queue.
    void Tell(std::string_view what, std::uint64_t done, std::uint64_t total, bool canStop);
    // What the command last said it was doing.
    const QString& What() const { return what_; }

private:
    using Clock = std::chrono::steady_clock;

    QLabel& hintPanel_;
    std::chrono::milliseconds delay_;
    HeldInput input_;
    int depth_ = 0;
    Clock::time_point began_;
    Clock::time_point shownAt_;
    bool shown_ = false;
    QString hintBefore_;
    QString what_;
};

}  // namespace orvinel
