/*
 * Binds the walk console to the process's standard streams; reads and writes go through the file
 * helpers.
 */
#include "StandardConsole.h"

#include "util/Files.h"

#include <cstdio>

namespace orvinel {

std::optional<std::string> StandardConsole::ReadInput(std::size_t maxBytes, std::string* reason)
{
    return ReadStandardInput(maxBytes, reason);
}

bool StandardConsole::WriteOutput(std::string_view bytes, std::string* reason)
{
    return WriteStandardOutput(bytes, reason);
}

void StandardConsole::Message(const std::string& line)
{
    std::fprintf(stderr, "%s\n", line.c_str());
    // Flushed so each line shows at once, whatever buffering stderr has.
    std::fflush(stderr);
}

}  // namespace orvinel
