// orvinel-walk [options] DUMP...: the walk code of vertex dumps, without the
// window. Reads no settings file and writes no log file.

#include "LargePages.h"
#include "StandardConsole.h"
#include "WalkCommand.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    using orvinel::WalkCommandLine;
    const WalkCommandLine commandLine = orvinel::ParseWalkCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    switch (commandLine.action) {
    case WalkCommandLine::Action::Help:
        std::fputs(orvinel::WalkHelpText().c_str(), stdout);
        return 0;
    case WalkCommandLine::Action::Version:
        std::fputs(orvinel::WalkVersionText().c_str(), stdout);
        return 0;
    case WalkCommandLine::Action::UsageError:
        std::fprintf(stderr, "orvinel-walk: %s (see orvinel-walk --help)\n", commandLine.usageError.c_str());
        return 2;
    case WalkCommandLine::Action::Run:
        break;
    }
    orvinel::StandardConsole console;
    return orvinel::RunWithLargePages([&] { return orvinel::RunWalk(commandLine.options, console); });
}
