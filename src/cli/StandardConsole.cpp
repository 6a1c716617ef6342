#include "StandardConsole.h"

#include "util/Files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace orvinel {

std::optional<std::string> StandardConsole::ReadInput(std::size_t maxBytes, std::string* reason)
{
    // The same bounded read as for a dump file: a pipe, a terminal or a
    // redirected file alike.
    return ReadFileBytes("/dev/stdin", maxBytes, reason);
}

bool StandardConsole::WriteOutput(std::string_view bytes, std::string* reason)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (reason)
                *reason = std::strerror(n < 0 ? errno : EIO);
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

void StandardConsole::Message(const std::string& line)
{
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
}

}  // namespace orvinel
