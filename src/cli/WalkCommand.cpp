#include "WalkCommand.h"

#include "WalkVersion.h"

#include "util/Error.h"
#include "util/ErrorReport.h"
#include "util/Files.h"
#include "util/Paths.h"
#include "walk/LocatorScan.h"
#include "walk/WalkCode.h"

#include <memory>
#include <utility>

namespace orvinel {

namespace {

constexpr std::string_view kProgram = "orvinel-walk";
constexpr std::string_view kInputLabel = "(standard input)";
constexpr std::string_view kOutputLabel = "(standard output)";

WalkCommandLine UsageError(std::string problem)
{
    WalkCommandLine line;
    line.action = WalkCommandLine::Action::UsageError;
    line.usageError = std::move(problem);
    return line;
}

WalkCommandLine Only(WalkCommandLine::Action action)
{
    WalkCommandLine line;
    line.action = action;
    return line;
}

// How a dump or code file is named in messages.
std::string Label(std::string_view name, std::string_view stream)
{
    return name == kStandardStream ? std::string(stream) : std::string(name);
}

// Errors end as one line on the console: the message, and the system's
// reason behind it when there is one.
class ConsoleReport : public ErrorReport {
public:
    explicit ConsoleReport(WalkConsole& console) : console_(console) {}
    void Show(const std::string& message, const std::string& reason) override
    {
        console_.Message(reason.empty() ? message : message + ": " + reason);
    }

private:
    WalkConsole& console_;
};

std::unique_ptr<TextView> LoadDump(const std::string& dump, const WalkOptions& options, WalkConsole& console)
{
    auto vertices = std::make_unique<MemoryTextView>();
    vertices->SetCapacity(options.capacity);
    if (dump != kStandardStream) {
        vertices->LoadFromFile(dump);
        return vertices;
    }
    // One byte past the capacity tells a text that is too large.
    std::string reason;
    std::optional<std::string> bytes = console.ReadInput(vertices->Capacity() + 1, &reason);
    if (!bytes)
        throw Error("Cannot read standard input", reason);
    vertices->LoadFromBytes(std::move(*bytes));
    return vertices;
}

// The pieces of code that Generate puts into the code view for the dump, and
// the number of locators. The dump's text is released as soon as the pieces
// are built (the locators point into it), so that the dump and the whole
// code are never held at once.
std::vector<std::string> GenerateCode(std::unique_ptr<TextView> vertices, std::size_t& locatorCount)
{
    std::vector<std::string> pieces;
    {
        const std::vector<Locator> locators = ScanLocators(*vertices);
        locatorCount = locators.size();
        pieces = WalkCodePieces(locators);
    }
    vertices.reset();
    return pieces;
}

void WalkDump(const std::string& dump, const WalkOptions& options, WalkConsole& console)
{
    const std::string target = !options.output.empty()      ? options.output
                               : dump == kStandardStream ? std::string(kStandardStream)
                                                         : CodeFileName(dump);
    const bool toFile = target != kStandardStream;
    // Checked before the dump is read: a code file is finished work.
    if (toFile && dump != kStandardStream && AbsoluteFileName(dump) == AbsoluteFileName(target))
        throw Error(target + ": the code file would replace its own dump");
    if (toFile && !options.force && FileExists(target))
        throw Error(target + " exists; use --force to replace it");
    // The write replaces whatever stands under the name: never a device, a
    // pipe or a folder.
    if (toFile && PathExists(target) && !FileExists(target))
        throw Error(CannotCreateFileMessage(target), std::string(kNotARegularFile));

    std::size_t locators = 0;
    std::vector<std::string> pieces;
    try {
        pieces = GenerateCode(LoadDump(dump, options, console), locators);
    } catch (const CapacityError& e) {
        // Name the dump and the limit.
        throw Error(Label(dump, kInputLabel) + ": " + e.what() + " (" + std::to_string(options.capacity) +
                    " bytes at most)");
    }

    // The code view's text, written from its parts: no view, and no copy,
    // holds the whole code.
    const std::vector<std::string_view> code = TextView::TextOfLines(pieces);
    std::string reason;
    if (!toFile) {
        for (const std::string_view part : code)
            if (!console.WriteOutput(part, &reason))
                throw Error("Cannot write standard output", reason);
    } else if (!WriteFileSafely(target, code, &reason, WriteMode::AllOrNothing)) {
        throw Error(CannotCreateFileMessage(target), reason);
    }
    if (!options.quiet)
        console.Message(Label(dump, kInputLabel) + ": " + std::to_string(locators) +
                        (locators == 1 ? " locator -> " : " locators -> ") + Label(target, kOutputLabel));
}

}  // namespace

WalkCommandLine ParseWalkCommandLine(const std::vector<std::string>& args)
{
    using Action = WalkCommandLine::Action;
    WalkCommandLine line;
    WalkOptions& options = line.options;
    bool optionsEnd = false;
    bool outputGiven = false;
    const auto setOutput = [&](std::string name) {
        if (outputGiven)
            return false;
        outputGiven = true;
        options.output = std::move(name);
        return true;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (optionsEnd || arg == kStandardStream || !arg.starts_with('-')) {
            options.dumps.push_back(arg);
        } else if (arg == "--") {
            optionsEnd = true;
        } else if (arg == "--help") {
            return Only(Action::Help);
        } else if (arg == "--version") {
            return Only(Action::Version);
        } else if (arg == "--force") {
            options.force = true;
        } else if (arg == "--quiet") {
            options.quiet = true;
        } else if (arg == "--output" || arg.starts_with("--output=")) {
            std::string name;
            if (arg != "--output")
                name = arg.substr(9);
            else if (i + 1 < args.size())
                name = args[++i];
            if (name.empty())
                return UsageError("--output needs a file name");
            if (!setOutput(std::move(name)))
                return UsageError("only one output may be given");
        } else if (arg.starts_with("--")) {
            return UsageError("unknown option '" + arg + "'");
        } else {
            // Short options, which may be grouped (-qf); -o takes the rest of
            // the argument or the next one.
            for (std::size_t c = 1; c < arg.size(); ++c) {
                const char letter = arg[c];
                if (letter == 'h')
                    return Only(Action::Help);
                if (letter == 'f') {
                    options.force = true;
                } else if (letter == 'q') {
                    options.quiet = true;
                } else if (letter == 'o') {
                    std::string name = arg.substr(c + 1);
                    if (name.empty() && i + 1 < args.size())
                        name = args[++i];
                    if (name.empty())
                        return UsageError("-o needs a file name");
                    if (!setOutput(std::move(name)))
                        return UsageError("only one output may be given");
                    break;
                } else {
                    return UsageError("unknown option '-" + std::string(1, letter) + "'");
                }
            }
        }
    }
    if (options.dumps.empty())
        return UsageError("no dump given");
    if (outputGiven && options.dumps.size() > 1)
        return UsageError("-o takes one dump only");
    return line;
}

std::string WalkHelpText()
{
    return "Usage: orvinel-walk [options] DUMP...\n"
           "Writes the walk code of each vertex dump beside it, under the dump's name\n"
           "with the extension .c: ship.atg gives ship.c. A DUMP of - reads standard\n"
           "input and writes its code to standard output.\n"
           "\n"
           "Options:\n"
           "  -o FILE, --output FILE  write the code to FILE (one dump only); - is\n"
           "                          standard output\n"
           "  -f, --force             replace existing code files, all or nothing\n"
           "  -q, --quiet             no line per dump; errors still show\n"
           "  -h, --help              show this help and exit\n"
           "      --version           show the version and exit\n"
           "  --                      ends the options: what follows is a DUMP\n"
           "\n"
           "An existing code file is kept unless --force is given. Exit status: 0 when\n"
           "every dump succeeded, 1 when any failed, 2 for a usage error.\n";
}

std::string WalkVersionText()
{
    return std::string(kProgram) + " " + kWalkVersion + "\n";
}

std::string CodeFileName(std::string_view dumpName)
{
    return ExtractFilePath(dumpName) + ChangeFileExt(ExtractFileName(dumpName), ".c");
}

int RunWalk(const WalkOptions& options, WalkConsole& console)
{
    ConsoleReport report(console);
    bool allDone = true;
    for (const std::string& dump : options.dumps)
        allDone = RunReported(report, [&] { WalkDump(dump, options, console); }) && allDone;
    return allDone ? 0 : 1;
}

}  // namespace orvinel
