#include "util/Platform.h"

namespace orvinel {

// A system the tool knows nothing particular of: Qt's name of the program,
// and no pseudo file systems.
std::string SystemProgramFileName()
{
    return {};
}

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
