#include "ActivityLog.h"

#include "util/Files.h"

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

void AppendLastLogLine(const Workspace& ws)
{
    // A log view the user has emptied has no last line; it still changed,
    // and the file records that as an empty line.
    const int count = ws.logView.Count();
    const std::string last = count > 0 ? ws.logView.Line(count - 1) : std::string();
    AppendStringToFile(ws.logPath, last + std::string(kLineBreak));
}

void ConnectLogFile(Workspace& ws)
{
    ws.logView.SetOnChange([&ws] { RunReported(ws.report, [&ws] { AppendLastLogLine(ws); }); });
}

}  // namespace orvinel
