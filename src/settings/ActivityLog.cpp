#include "ActivityLog.h"

#include "util/TextUtils.h"

namespace orvinel {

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
    AppendStringToFile(ws.LogPath, last + "\r\n");
}

void ConnectLogFile(Workspace& ws)
{
    ws.m4Log.SetOnChange([&ws] { RunReported(ws.Report, [&ws] { OnLogChange(ws); }); });
}

}  // namespace orvinel
