#pragma once

#include "Workspace.h"

#include <string>

namespace orvinel {

// How start-up ended: at its end, or at an error that the error report has
// shown (the steps after it did not happen).
enum class StartupResult { Finished, EndedOnError };

// Start-up of the main window, given the running program's full file name:
// works out where the settings, documentation and log files are, reads the
// settings, loads the help text, sets the dialogs' start folders, writes the
// start-up report to the log view and the log file, and connects the log
// file. Errors end it and go to the workspace's error report.
StartupResult RunStartup(Workspace& ws, const std::string& programFileName);

}  // namespace orvinel
