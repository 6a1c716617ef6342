#pragma once

#include "PlatformPaths.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QObject;

namespace orvinel {

// What differs between the systems the tool is built for. Each system has a
// folder of its own under platform/ (Linux, Windows, and a plain fallback for
// the rest); the build takes the one it is for. PlatformPaths.h, from that
// folder, holds the separators of file names.

// The running program's file name as the system spells it, byte for byte;
// empty where the system does not tell.
std::string SystemProgramFileName();

// The folders of the system's pseudo file systems, whose files may block
// when read or never end and are no documents: none where there are none.
const std::vector<std::string_view>& SystemFolders();

// The reason given for a file refused because it lies in one of them.
std::string_view SystemFileReason();

// Calls requested on the thread of the event loop, while context lives,
// when the system asks the program to end (on POSIX systems SIGTERM, as at
// shutdown, and SIGHUP, as at logout). The signal itself only wakes the
// event loop; nothing else runs inside the signal handler. Where the system
// sends no such request, nothing is called.
void OnTerminationRequest(QObject* context, std::function<void()> requested);

}  // namespace orvinel
