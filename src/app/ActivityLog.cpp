#include "ActivityLog.h"

#include "util/Error.h"
#include "util/Files.h"

#include <deque>
#include <memory>
#include <utility>

namespace orvinel {

std::string EventLine(std::string_view timeStamp, std::string_view message)
{
    return std::string(timeStamp).append(message);
}

std::string DetailLine(std::string_view fileName)
{
    return std::string("    ").append(fileName);
}

std::string WarningLine(std::string_view warning)
{
    return std::string("       ").append(warning);
}

void WriteStartupBlock(const Workspace& ws)
{
    AppendStringToFile(ws.logPath, ws.logView.Text());
}

namespace {
// The log view's last line with its break. A log view the user has emptied
// has no last line; it still changed, and the file records that as an empty
// line.
std::string LastLogLine(const Workspace& ws)
{
    const int count = ws.logView.Count();
    return (count > 0 ? ws.logView.Line(count - 1) : std::string()).append(kLineBreak);
}

// The lines a failing log file missed, kept for when it works again: the
// newest up to this many bytes.
constexpr std::size_t kMostMissedBytes = std::size_t{1} << 20;

// The log file's side of the log view: appends each line, and when the file
// fails, keeps the lines it missed and waits before trying again.
class LogFileCopy {
public:
    LogFileCopy(Workspace& ws, std::chrono::milliseconds retryAfter) : ws_(ws), retryAfter_(retryAfter) {}

    void LineAdded()
    {
        missed_.push_back(LastLogLine(ws_));
        missedBytes_ += missed_.back().size();
        while (missedBytes_ > kMostMissedBytes && missed_.size() > 1) {
            missedBytes_ -= missed_.front().size();
            missed_.pop_front();
        }
        if (failing_ && Clock::now() - failedAt_ < retryAfter_)
            return;
        std::string lines;
        lines.reserve(missedBytes_);
        for (const std::string& line : missed_)
            lines += line;
        try {
            AppendStringToFile(ws_.logPath, lines);
        } catch (const Error& e) {
            failedAt_ = Clock::now();
            if (!std::exchange(failing_, true))
                ws_.report.Show(e.what(), e.reason());
            return;
        }
        failing_ = false;
        missed_.clear();
        missedBytes_ = 0;
    }

private:
    using Clock = std::chrono::steady_clock;
    Workspace& ws_;
    std::chrono::milliseconds retryAfter_;
    std::deque<std::string> missed_;
    std::size_t missedBytes_ = 0;
    bool failing_ = false;
    Clock::time_point failedAt_;
};
}  // namespace

void ConnectLogFile(Workspace& ws, std::chrono::milliseconds retryAfter)
{
    auto copy = std::make_shared<LogFileCopy>(ws, retryAfter);
    ws.logView.SetOnChange([&ws, copy] { RunReported(ws.report, [&] { copy->LineAdded(); }); });
}

}  // namespace orvinel
