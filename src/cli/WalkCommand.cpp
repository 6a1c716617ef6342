#include "WalkCommand.h"

#include "WalkVersion.h"

#include "util/Error.h"
#include "util/ErrorReport.h"
#include "util/Files.h"
#include "util/Paths.h"
#include "util/TextUtils.h"
#include "walk/WalkCode.h"
#include "walk/WalkCodeBuild.h"

#include <QCommandLineParser>
#include <QStringList>

#include <algorithm>
#include <cctype>
#include <memory>
#include <stdexcept>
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

// The options, each declared once: the parser takes them from here, --help
// lists them in this order, and each row says what its option does.
struct OptionRow {
    QCommandLineOption option;
    // Help or Version: the option shows that, and nothing runs.
    WalkCommandLine::Action action = WalkCommandLine::Action::Run;
    // For a flag: the member of WalkOptions that it sets.
    bool WalkOptions::*flag = nullptr;
};

const std::vector<OptionRow>& OptionRows()
{
    using Action = WalkCommandLine::Action;
    static const std::vector<OptionRow> rows = {
        {{{"o", "output"}, "write the code to FILE (one dump only); - is standard output", "FILE"}},
        {{{"f", "force"},
          "replace existing code files, all or nothing; with --update, update them even from a "
          "dump that a NUL byte cuts short"},
         Action::Run,
         &WalkOptions::force},
        {{{"u", "update"},
          "update existing code files: the dump's sizes and coordinates, every other line kept; "
          "a missing code file is written new"},
         Action::Run,
         &WalkOptions::update},
        {{{"q", "quiet"}, "no line per dump; errors still show"}, Action::Run, &WalkOptions::quiet},
        {{{"h", "help"}, "show this help and exit"}, Action::Help},
        {{"version", "show the version and exit"}, Action::Version},
    };
    return rows;
}

// The row of an option name that the parser found.
const OptionRow& RowOf(const QString& name)
{
    const auto& rows = OptionRows();
    const auto row =
        std::find_if(rows.begin(), rows.end(), [&](const OptionRow& r) { return r.option.names().contains(name); });
    if (row == rows.end())
        throw std::logic_error("no option " + name.toStdString());
    return *row;
}

// The one option that takes a value: the code file.
const OptionRow& OutputRow()
{
    return RowOf("output");
}

// The arguments go through the parser as Latin-1, one character per byte,
// so that file names come back byte for byte whatever their encoding.
QString Characters(std::string_view bytes)
{
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

std::string Bytes(const QString& characters)
{
    return characters.toLatin1().toStdString();
}

// An option name as it was typed: the parser gives names without their
// dashes, and a name of one letter came as a short option unless an
// argument before "--" spells it long (--x or --x=...).
std::string Spelled(const QString& name, const std::vector<std::string>& args)
{
    const std::string bare = Bytes(name);
    if (bare.size() > 1)
        return "--" + bare;
    const auto end = std::find(args.begin(), args.end(), "--");
    const bool typedLong = std::any_of(args.begin(), end, [&](const std::string& arg) {
        return arg == "--" + bare || arg.starts_with("--" + bare + "=");
    });
    return (typedLong ? "--" : "-") + bare;
}

// A message of the parser in the program's own form: no capital at the
// start, no full stop at the end.
std::string OwnWords(const QString& message)
{
    std::string words = Bytes(message.trimmed());
    if (words.ends_with('.'))
        words.pop_back();
    if (!words.empty())
        words[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(words[0])));
    return words;
}

// lead, then the words of text in lines of at most 79 characters, the
// lines after the first indented as far as lead is long.
std::string Wrapped(const std::string& lead, std::string_view text)
{
    constexpr std::size_t kMostColumns = 79;
    std::string lines;
    std::string line = lead;
    bool bare = true;  // no word on the line yet
    for (std::size_t from = 0; from < text.size();) {
        const std::size_t end = std::min(text.find(' ', from), text.size());
        const std::string_view word = text.substr(from, end - from);
        from = end + 1;
        if (!bare && line.size() + 1 + word.size() > kMostColumns) {
            lines += line + '\n';
            line.assign(lead.size(), ' ');
            bare = true;
        }
        line.append(bare ? "" : " ").append(word);
        bare = false;
    }
    return lines + line + '\n';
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
        console_.Message(std::string(kProgram) + ": " + (reason.empty() ? message : message + ": " + reason));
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

// The code file's current bytes, for an update; nothing when there is none.
std::optional<std::string> ExistingCode(const std::string& target, const WalkOptions& options)
{
    if (!options.update || !FileExists(target))
        return std::nullopt;
    std::string reason;
    const std::size_t capacity = CodeCapacityFor(options.capacity);
    std::optional<std::string> code = ReadFileBytes(target, capacity + 1, &reason);
    if (!code)
        throw Error(CannotOpenFileMessage(target), reason);
    // Only what was read would be written back: a larger file is refused,
    // not cut.
    if (code->size() > capacity)
        throw Error(target + ": " + CapacityError().what() + " (" + std::to_string(capacity) +
                    " bytes at most); it is left as it is");
    return code;
}

// The code of a dump, or its code file updated. The dump's text is
// released as soon as the code is built, so that the dump and the whole
// code are rarely held at once.
WalkCodeBuild BuildCode(std::unique_ptr<TextView> vertices, const std::string& dump, const std::string& target,
                        const std::optional<std::string>& existing, const WalkOptions& options)
{
    // Code updated from the part of a dump before a NUL would lose the
    // assignments of every locator after it.
    if (const auto line = vertices->LineCutAtNul(); line && existing && !options.force)
        throw Error(Label(dump, kInputLabel) + ": " + NulCutText(*line) + "; " + target +
                    " is left as it is (give --force as well to update it from the text before the NUL)");
    WalkCodeBuild code;
    try {
        code = BuildWalkCode(*vertices, existing ? std::optional<std::string_view>(*existing) : std::nullopt);
    } catch (const NotWalkCodeError& e) {
        throw Error(RefusalText(target, e) + "; it is left as it is");
    }
    vertices.reset();
    return code;
}

// The dumps of this run whose code was written, and where.
using WrittenCode = std::vector<std::pair<std::string, std::string>>;

void WalkDump(const std::string& dump, const WalkOptions& options, WalkConsole& console, WrittenCode& written)
{
    const std::string target = !options.output.empty()      ? options.output
                               : dump == kStandardStream ? std::string(kStandardStream)
                                                         : CodeFileName(dump);
    const bool toFile = target != kStandardStream;
    if (dump != kStandardStream && DirectoryExists(dump))
        throw Error(CannotOpenFileMessage(dump), WhyNotARegularFile(dump, false) + "; for the dumps in it, give " +
                                                     NormalizePath(dump, kPathDelimiter) + "*.atg");
    // Checked before the dump is read: a code file is finished work, and the
    // dump is never replaced by its code, whatever name leads to it.
    if (toFile && dump != kStandardStream && IsSameFile(dump, target))
        throw Error(target + ": the code file would replace its own dump");
    if (toFile && !options.force && !options.update && FileExists(target))
        throw Error(target + " exists; use --force to replace it, or --update to update it");
    // The write replaces whatever stands under the name: never a device, a
    // pipe or a folder.
    if (toFile && PathExists(target) && !FileExists(target))
        throw Error(CannotCreateFileMessage(target), WhyNotARegularFile(target, true));

    // Two dumps of one run that lead to one code file: the second would
    // silently replace the first's code.
    if (toFile)
        for (const auto& [earlierDump, earlierTarget] : written)
            if (earlierTarget == target || IsSameFile(earlierTarget, target))
                throw Error(target + " was written from " + earlierDump + " in this run; the code of " + dump +
                            " would replace it, so it is left out");

    const std::optional<std::string> existing = ExistingCode(target, options);
    WalkCodeBuild code;
    std::optional<std::size_t> cutLine;
    try {
        std::unique_ptr<TextView> vertices = LoadDump(dump, options, console);
        cutLine = vertices->LineCutAtNul();
        code = BuildCode(std::move(vertices), dump, target, existing, options);
    } catch (const CapacityError& e) {
        // Name the dump and the limit.
        throw Error(Label(dump, kInputLabel) + ": " + e.what() + " (" + std::to_string(options.capacity) +
                    " bytes at most)");
    }

    // The code view's text, written from its parts: no view, and no copy,
    // holds the whole code.
    const std::vector<std::string_view> parts =
        code.update ? std::vector<std::string_view>{code.update->text} : TextView::TextOfLines(code.pieces);
    std::string reason;
    if (!toFile) {
        for (const std::string_view part : parts)
            if (!console.WriteOutput(part, &reason))
                throw Error("Cannot write standard output", reason);
    } else if (!WriteFileSafely(target, parts, &reason, WriteMode::AllOrNothing)) {
        throw Error(CannotCreateFileMessage(target), reason);
    }
    if (toFile)
        written.emplace_back(dump, target);
    const std::size_t locators = code.findings.locators;
    if (!options.quiet)
        console.Message(Label(dump, kInputLabel) + ": " + std::to_string(locators) +
                        (locators == 1 ? " locator -> " : " locators -> ") + Label(target, kOutputLabel) +
                        (code.update ? " (updated: " + code.update->Summary() + ")" : ""));
    if (const std::string warning = code.update ? VertexCountWarning(*code.update, VertexNumbers::Named) : "";
        !warning.empty())
        console.Message(std::string(kProgram) + ": " + target + ": warning: " + warning);
    if (cutLine)
        console.Message(std::string(kProgram) + ": " + Label(dump, kInputLabel) + ": warning: " + NulCutText(*cutLine));
    if (locators == 0 || !code.findings.suspects.empty())
        console.Message(std::string(kProgram) + ": " + Label(dump, kInputLabel) + ": warning: " +
                        FindingsText(code.findings));
}

}  // namespace

WalkCommandLine ParseWalkCommandLine(const std::vector<std::string>& args)
{
    using Action = WalkCommandLine::Action;
    QCommandLineParser parser;
    for (const OptionRow& row : OptionRows())
        parser.addOption(row.option);
    // Grouped short options (-qf) and options after dumps, as documented;
    // both are the parser's defaults too.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsCompactedShortOptions);
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    QStringList arguments{Characters(kProgram)};
    for (const std::string& arg : args)
        arguments.append(Characters(arg));
    const bool parsed = parser.parse(arguments);
    const QStringList found = parser.optionNames();  // in the order given

    // The help or the version, whichever comes first, whatever else is wrong.
    for (const QString& name : found)
        if (const Action action = RowOf(name).action; action != Action::Run)
            return Only(action);

    if (const QStringList unknown = parser.unknownOptionNames(); !unknown.isEmpty())
        return UsageError("unknown option '" + Spelled(unknown.first(), args) + "'");
    // Each -o or --output in turn with the value the parser took for it;
    // one at the end has none.
    const QStringList outputs = parser.values(OutputRow().option);
    qsizetype given = 0;
    for (const QString& name : found) {
        if (&RowOf(name) != &OutputRow())
            continue;
        if (given >= outputs.size() || outputs[given].isEmpty())
            return UsageError(Spelled(name, args) + " needs a file name");
        ++given;
    }
    if (given > 1)
        return UsageError("only one output may be given");
    // Whatever else the parser refused, such as a value for a flag
    // (--force=yes), in its own words.
    if (!parsed)
        return UsageError(OwnWords(parser.errorText()));

    WalkCommandLine line;
    WalkOptions& options = line.options;
    for (const OptionRow& row : OptionRows())
        if (row.flag && parser.isSet(row.option))
            options.*row.flag = true;
    if (given == 1)
        options.output = Bytes(outputs.first());
    for (const QString& dump : parser.positionalArguments())
        options.dumps.push_back(Bytes(dump));
    if (options.dumps.empty())
        return UsageError("no dump given");
    if (given == 1 && options.dumps.size() > 1)
        return UsageError("-o takes one dump only");
    if (options.update && (options.output == kStandardStream ||
                           (options.output.empty() &&
                            std::find(options.dumps.begin(), options.dumps.end(), kStandardStream) != options.dumps.end())))
        return UsageError("--update needs a code file to update, not standard output");
    return line;
}

std::string WalkHelpText()
{
    // Each option as it is typed, with its value: "-o FILE, --output FILE".
    // One with a long name only lines up with the long names of the others.
    std::vector<std::pair<std::string, std::string>> rows;
    for (const OptionRow& row : OptionRows()) {
        const QString value = row.option.valueName().isEmpty() ? QString() : " " + row.option.valueName();
        QStringList spellings;
        for (const QString& name : row.option.names())
            spellings.append((name.size() == 1 ? "-" : "--") + name + value);
        const std::string indent = row.option.names().first().size() == 1 ? "" : "    ";
        rows.emplace_back(indent + Bytes(spellings.join(", ")), Bytes(row.option.description()));
    }
    rows.emplace_back("--", "ends the options: what follows is a DUMP");
    std::size_t width = 0;
    for (const auto& row : rows)
        width = std::max(width, row.first.size());

    std::string text = "Usage: orvinel-walk [options] DUMP...\n"
                       "Writes the walk code of each vertex dump beside it, under the dump's name\n"
                       "with the extension .c: ship.atg gives ship.c. A DUMP of - reads standard\n"
                       "input and writes its code to standard output.\n"
                       "\n"
                       "Options:\n";
    for (const auto& [spelling, description] : rows)
        text += Wrapped("  " + spelling + std::string(width + 2 - spelling.size(), ' '), description);
    return text + "\n"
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
    WrittenCode written;
    for (const std::string& dump : options.dumps)
        allDone = RunReported(report, [&] { WalkDump(dump, options, console, written); }) && allDone;
    return allDone ? 0 : 1;
}

}  // namespace orvinel
