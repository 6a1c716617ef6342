#pragma once

#include "Workspace.h"

#include <chrono>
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

// From now on every change of the log view appends its last line to the log
// file. A file that cannot take a line is told once, through the error
// report, and does not reach whoever changed the view; the log view goes on
// alone, keeping the lines the file missed, and the file is tried again at
// the first line after retryAfter, with the lines it missed first.
inline constexpr std::chrono::milliseconds kLogFileRetry{10000};
void ConnectLogFile(Workspace& ws, std::chrono::milliseconds retryAfter = kLogFileRetry);

}  // namespace orvinel
