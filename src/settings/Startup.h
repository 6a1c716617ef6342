#pragma once

#include "util/Workspace.h"

#include <string>

namespace orvinel {

// What start-up needs of the window around it.
class StartupHost {
public:
    virtual ~StartupHost() = default;
    // The running program's full file name.
    virtual std::string ProgramFileName() const = 0;
    virtual void ShowFirstPage() = 0;
    // Starts showing hints in the status bar.
    virtual void ConnectHints() = 0;
};

// Start-up of the main window: works out where the settings, documentation
// and log files are, reads the settings, loads the help text, sets the
// dialogs' start folders, writes the start-up report to the log view and
// the log file, and then connects the hints and the log file.
// Raises at the first error; the steps after it do not happen.
void FormCreate(Workspace& ws, StartupHost& host);

}  // namespace orvinel
