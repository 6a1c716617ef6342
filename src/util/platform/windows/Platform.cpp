#include "util/Platform.h"

namespace orvinel {

// Qt's own name of the program is the system's on Windows.
std::string SystemProgramFileName()
{
    return {};
}

// Devices are reached through names of their own there, which are no
// regular files and are refused as such.
const std::vector<std::string_view>& SystemFolders()
{
    static const std::vector<std::string_view> none;
    return none;
}

std::string_view SystemFileReason()
{
    return "a system file";
}

// No signal asks the program to end here: the window's close event does.
void OnTerminationRequest(QObject*, std::function<void()>)
{
}

}  // namespace orvinel
