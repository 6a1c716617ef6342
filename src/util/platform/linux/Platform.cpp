#include "util/Platform.h"

#include <unistd.h>

namespace orvinel {

std::string SystemProgramFileName()
{
    char bytes[4096];
    const ssize_t length = ::readlink("/proc/self/exe", bytes, sizeof bytes);
    return length > 0 ? std::string(bytes, static_cast<std::size_t>(length)) : std::string();
}

const std::vector<std::string_view>& SystemFolders()
{
    static const std::vector<std::string_view> folders = {"/proc", "/sys", "/dev"};
    return folders;
}

std::string_view SystemFileReason()
{
    return "a system file under /proc, /sys or /dev";
}

}  // namespace orvinel
