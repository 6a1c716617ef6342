#pragma once

#include "Workspace.h"

#include <string>
#include <string_view>

namespace orvinel {

// The forms of the log's lines; every line of the log view is built by one
// of these (a heading line is its message as it stands).

// A time stamp followed by the message, which begins with one blank.
std::string EventLine(std::string_view timeStamp, std::string_view message);
// Four blanks and a file name, under its heading or event line.
std::string DetailLine(std::string_view fileName);
// Seven blanks and the warning.
std::string WarningLine(std::string_view warning);

// The log file is a copy of the log view, written as the view changes: the
// start-up report as one block, then every line as it appears.

// Appends the whole text of the log view to the log file, once, at the end
// of start-up.
void WriteStartupBlock(const Workspace& ws);

// Appends the log view's last line and a line break to the log file.
void AppendLastLogLine(const Workspace& ws);

// From now on every change of the log view runs AppendLastLogLine; an error there
// goes to the error report and does not reach whoever changed the view.
void ConnectLogFile(Workspace& ws);

}  // namespace orvinel
