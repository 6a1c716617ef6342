#pragma once

#include "util/TextView.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvinel {

// The name that stands for standard input as a dump and for standard output
// as the code file.
inline constexpr std::string_view kStandardStream = "-";

struct WalkOptions {
    std::vector<std::string> dumps;
    // The code file for the one dump; "-" is standard output. Empty: each
    // dump's code goes beside it (or to standard output for a dump of "-").
    std::string output;
    bool force = false;   // replace existing code files
    bool update = false;  // update existing code files, keeping their hand work
    bool quiet = false;   // no line per dump; errors and warnings still show
    // The largest dump a run takes: the window's vertex view takes as much,
    // so both give the same answer for the same input.
    std::size_t capacity = TextView::kDefaultCapacity;
};

struct WalkCommandLine {
    enum class Action { Run, Help, Version, UsageError };
    Action action = Action::Run;
    WalkOptions options;
    std::string usageError;  // for UsageError: what was wrong, one line
};

// The arguments after the program name.
WalkCommandLine ParseWalkCommandLine(const std::vector<std::string>& args);

// The text of --help and of --version, each ending in a line break.
std::string WalkHelpText();
std::string WalkVersionText();

// Where the code of a dump goes when no -o says otherwise: the dump's name
// with its extension replaced by ".c", in the dump's folder, as the window's
// save dialog proposes it.
std::string CodeFileName(std::string_view dumpName);

// Standard input, standard output and standard error, or a test's stand-ins.
class WalkConsole {
public:
    virtual ~WalkConsole() = default;
    // Standard input's bytes, maxBytes at most; nothing when it cannot be
    // read, with the system's reason in reason.
    virtual std::optional<std::string> ReadInput(std::size_t maxBytes, std::string* reason) = 0;
    // False when not all bytes were written, with the system's reason.
    virtual bool WriteOutput(std::string_view bytes, std::string* reason) = 0;
    // One line for standard error, given without its break.
    virtual void Message(const std::string& line) = 0;
};

// Writes the walk code of every dump in turn, a failure on one not stopping
// the others, and reports each on the console. Returns the exit status: 0
// when every dump succeeded, 1 when any failed.
int RunWalk(const WalkOptions& options, WalkConsole& console);

}  // namespace orvinel
