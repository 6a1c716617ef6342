#include "ActivityLog.h"

#include "util/TextUtils.h"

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
    AppendStringToFile(ws.LogPath, ws.m4Log.Text());
}

void OnLogChange(const Workspace& ws)
{
    // A log view the user has emptied has no last line; it still changed,
    // and the file records that as an empty line.
    const int count = ws.m4Log.Count();
    const std::string last = count > 0 ? ws.m4Log.Line(count - 1) : std::string();
    AppendStringToFile(ws.LogPath, last + std::string(kLineBreak));
}

void ConnectLogFile(Workspace& ws)
{
    ws.m4Log.SetOnChange([&ws] { RunReported(ws.Report, [&ws] { OnLogChange(ws); }); });
}

}  // namespace orvinel
