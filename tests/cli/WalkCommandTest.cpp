#include "WalkCommand.h"

#include "util/Files.h"
#include "app/Commands.h"
#include "walk/WalkCode.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace orvinel {
namespace {

using Strings = std::vector<std::string>;

// Standard input, output and error of an in-process run.
class FakeConsole : public WalkConsole {
public:
    std::optional<std::string> ReadInput(std::size_t maxBytes, std::string* reason) override
    {
        if (!input) {
            *reason = "Bad file descriptor";
            return std::nullopt;
        }
        return input->substr(0, maxBytes);
    }
    bool WriteOutput(std::string_view bytes, std::string*) override
    {
        output.append(bytes);
        return true;
    }
    void Message(const std::string& line) override { messages.push_back(line); }

    std::optional<std::string> input;
    std::string output;
    Strings messages;
};

WalkOptions Dumps(Strings dumps, std::size_t capacity = TextView::kMaxCapacity)
{
    WalkOptions options;
    options.dumps = std::move(dumps);
    options.capacity = capacity;
    return options;
}

// What Load Vertex file, Generate code and Save code file write in the window
// for the dump file.
std::string WindowCode(const test::TempDir& dir, const std::string& dump)
{
    test::WorkspaceFixture window;
    window.ws.ConfigPath = dir.File("orvinel.ini");
    const std::string code = dir.File("window.c");
    window.openDialog.answers = {dump};
    window.saveDialog.answers = {code};
    for (auto* command : {&a4LoadVertexFileExecute, &a4GenerateCodeFileExecute, &a4SafeCodeFileExecute})
        EXPECT_TRUE(RunReported(window.report, [&] { command(window.ws); }));
    return test::ReadFile(code);
}

// --- the command line ------------------------------------------------------

struct ParseCase {
    Strings args;
    WalkCommandLine::Action action;
    Strings dumps;
    std::string output;
    bool force, quiet;
    std::string usageError;
};

TEST(WalkCommandLineTest, ReadsOptionsAndDumps)
{
    using A = WalkCommandLine::Action;
    const std::vector<ParseCase> cases = {
        {{"ship.atg"}, A::Run, {"ship.atg"}, "", false, false, ""},
        {{"-q", "a.atg", "--force", "b.atg"}, A::Run, {"a.atg", "b.atg"}, "", true, true, ""},
        {{"-qf", "-"}, A::Run, {"-"}, "", true, true, ""},
        {{"-o", "-", "a.atg"}, A::Run, {"a.atg"}, "-", false, false, ""},
        {{"-oout.c", "a.atg"}, A::Run, {"a.atg"}, "out.c", false, false, ""},
        {{"-fo", "out.c", "a.atg"}, A::Run, {"a.atg"}, "out.c", true, false, ""},
        {{"--output=out.c", "--quiet", "a.atg"}, A::Run, {"a.atg"}, "out.c", false, true, ""},
        {{"--output", "out.c", "a.atg"}, A::Run, {"a.atg"}, "out.c", false, false, ""},
        {{"--", "-q", "-"}, A::Run, {"-q", "-"}, "", false, false, ""},
        {{"a.atg", "--help", "--bogus"}, A::Help, {}, "", false, false, ""},
        {{"-qh"}, A::Help, {}, "", false, false, ""},
        {{"--version"}, A::Version, {}, "", false, false, ""},
        {{}, A::UsageError, {}, "", false, false, "no dump given"},
        {{"-q", "-f"}, A::UsageError, {}, "", false, false, "no dump given"},
        {{"--bogus", "a.atg"}, A::UsageError, {}, "", false, false, "unknown option '--bogus'"},
        {{"-qx", "a.atg"}, A::UsageError, {}, "", false, false, "unknown option '-x'"},
        {{"-o", "out.c", "a.atg", "b.atg"}, A::UsageError, {}, "", false, false, "-o takes one dump only"},
        {{"-o", "out.c", "-o", "x.c", "a.atg"}, A::UsageError, {}, "", false, false, "only one output may be given"},
        {{"a.atg", "-o"}, A::UsageError, {}, "", false, false, "-o needs a file name"},
        {{"a.atg", "--output="}, A::UsageError, {}, "", false, false, "--output needs a file name"},
        // Names of any bytes, UTF-8 or not, come through as they were given.
        {{"-o", "\xfe\xff.c", "sch\xf6n.atg"}, A::Run, {"sch\xf6n.atg"}, "\xfe\xff.c", false, false, ""},
        {{"-o", "x.c", "--", "--force"}, A::Run, {"--force"}, "x.c", false, false, ""},
        // The help or the version, whichever comes first, whatever else is wrong.
        {{"--bogus", "--help", "-o"}, A::Help, {}, "", false, false, ""},
        {{"--version", "-h"}, A::Version, {}, "", false, false, ""},
        {{"--x", "a.atg"}, A::UsageError, {}, "", false, false, "unknown option '--x'"},
        {{"-o", "", "a.atg"}, A::UsageError, {}, "", false, false, "-o needs a file name"},
        {{"-o", "x.c", "a.atg", "--output"}, A::UsageError, {}, "", false, false, "--output needs a file name"},
        {{"--force=yes", "a.atg"}, A::UsageError, {}, "", false, false, "unexpected value after '--force'"},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const WalkCommandLine line = ParseWalkCommandLine(c.args);
        EXPECT_EQ(line.action, c.action);
        EXPECT_EQ(line.usageError, c.usageError);
        if (c.action != A::Run)
            continue;
        EXPECT_EQ(line.options.dumps, c.dumps);
        EXPECT_EQ(line.options.output, c.output);
        EXPECT_EQ(line.options.force, c.force);
        EXPECT_EQ(line.options.quiet, c.quiet);
    }
}

// The options a text names: its words that start with a dash, but for a
// lone "-".
std::set<std::string> OptionsIn(const std::string& text)
{
    std::set<std::string> options;
    std::string word;
    for (const char c : text + ' ') {
        if (c != ' ' && c != ',' && c != '"' && c != '`') {
            word += c;
            continue;
        }
        if (word.size() > 1 && word[0] == '-')
            options.insert(word);
        word.clear();
    }
    return options;
}

// Between the line that starts with from and the next that starts with to.
std::vector<std::string> LinesBetween(const std::string& text, const std::string& from, const std::string& to)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    bool inside = false;
    for (std::string line; std::getline(in, line);) {
        if (inside && line.starts_with(to))
            break;
        if (inside)
            lines.push_back(line);
        inside = inside || line.starts_with(from);
    }
    return lines;
}

TEST(WalkCommandLineTest, ManPageAndReadmeListTheOptionsOfTheHelp)
{
    std::set<std::string> help;  // the first column of each option's line
    for (const std::string& line : LinesBetween(WalkHelpText(), "Options:", "An existing"))
        if (const std::size_t start = line.find_first_not_of(' '); start <= 6)
            help.merge(OptionsIn(line.substr(0, line.find("  ", start))));
    EXPECT_TRUE(help.contains("--output") && help.contains("--")) << ::testing::PrintToString(help);

    std::set<std::string> manPage;  // the tag line after each .TP
    bool tag = false;
    for (std::string line : LinesBetween(test::ReadFile(ORVINEL_TEST_DATA "../../docs/orvinel-walk.1"), ".SH OPTIONS", ".SH")) {
        for (std::size_t at; (at = line.find("\\f")) != line.npos;)
            line.erase(at, 3);
        for (std::size_t at; (at = line.find("\\-")) != line.npos;)
            line.erase(at, 1);
        if (tag)
            manPage.merge(OptionsIn(line));
        tag = line == ".TP";
    }
    EXPECT_EQ(manPage, help);

    std::set<std::string> readme;  // the first cell of each row of the option table
    for (const std::string& line : LinesBetween(test::ReadFile(ORVINEL_TEST_DATA "../../README.md"), "| Option |", "Exit status"))
        if (line.starts_with("| `"))
            readme.merge(OptionsIn(line.substr(0, line.find('|', 1))));
    EXPECT_EQ(readme, help);
}

TEST(WalkCommandLineTest, CodeFileIsTheSaveDialogsProposalInTheDumpsFolder)
{
    const std::vector<std::pair<std::string, std::string>> names = {
        {"ship.atg", "ship.c"},           {"ships/ship.atg", "ships/ship.c"}, {"/a.b/ship", "/a.b/ship.c"},
        {"ship.v2.atg", "ship.v2.c"},     {"ship.ATG", "ship.c"},           {".atg", ".c"},
    };
    for (const auto& [dump, code] : names)
        EXPECT_EQ(CodeFileName(dump), code) << dump;
}

// --- the same bytes as the window ------------------------------------------

struct DumpCase {
    const char* name;
    std::string bytes;
};

const std::string kHeader = "LOCATOR ADDED TO HIERARCHY:";

std::vector<DumpCase> SmallDumps()
{
    using namespace std::string_literals;
    return {
        {"empty", ""},
        {"mixed line ends", kHeader + "\ra\nb\r\nc\n\r1, 2 ,3\n" + kHeader + "\n\r\r\n\n 4,5,6\r\n" + kHeader +
                                "\r\n\n\r\n\r7,8,9\r\n"},
        {"NUL ends the text", kHeader + "\r\n\r\n\r\n\r\n1,2,3\r\n" + kHeader + "\r\n\r\n\0\r\n\r\n4,5,6\r\n"s},
        {"5000-character coordinate line",
         kHeader + "\r\n\r\n\r\n\r\n  " + std::string(5000, '7') + ",2,3\r\n" + kHeader + "\r\n\r\n\r\n\r\n1,2,3"},
        {"no final break", "x\r\n" + kHeader + "\r\n\r\n\r\n\r\n1.5, 2.0 , -3"},
        {"header rules", kHeader + "\r\n\r\n" + kHeader + "\r\n\r\n\r\n\r\n1,2,3\r\n" + " " + kHeader +
                             "\r\n\r\n\r\n\r\nx\r\nlocator added to hierarchy:\r\n\r\n\r\n\r\ny\r\n" + kHeader +
                             "\r\n\r\n\r\n" + kHeader + "\r\n\r\n\r\n\r\nno commas\r\n" + kHeader + "\r\n\r\n\r\n"},
    };
}

class WalkSameBytesTest : public ::testing::Test {
protected:
    // The code of the dump written as a file by RunWalk, and the message line.
    std::string WalkFile(const std::string& dump)
    {
        FakeConsole console;
        EXPECT_EQ(RunWalk(Dumps({dump}), console), 0);
        EXPECT_EQ(console.messages.size(), 1u);
        return test::ReadFile(CodeFileName(dump));
    }
    // The code of the bytes read from standard input, written to standard output.
    std::string WalkStandardStreams(const std::string& bytes)
    {
        FakeConsole console;
        console.input = bytes;
        EXPECT_EQ(RunWalk(Dumps({"-"}), console), 0);
        return console.output;
    }

    test::TempDir dir;
};

TEST_F(WalkSameBytesTest, GoldenDump)
{
    const std::string dump = dir.File("gunboat.atg");
    test::WriteFile(dump, test::ReadFile(ORVINEL_TEST_DATA "gunboat.atg"));
    const std::string expected = test::ReadFile(ORVINEL_TEST_DATA "gunboat.c");
    ASSERT_EQ(WindowCode(dir, dump), expected);
    EXPECT_EQ(WalkFile(dump), expected);
    EXPECT_EQ(WalkStandardStreams(test::ReadFile(dump)), expected);
}

TEST_F(WalkSameBytesTest, SmallDumps)
{
    for (const DumpCase& c : SmallDumps()) {
        SCOPED_TRACE(c.name);
        const std::string dump = dir.File("dump.atg");
        test::WriteFile(dump, c.bytes);
        std::remove(CodeFileName(dump).c_str());
        const std::string expected = WindowCode(dir, dump);
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(WalkFile(dump), expected);
        EXPECT_EQ(WalkStandardStreams(c.bytes), expected);
    }
}

// --- files, messages and exit status, in-process -----------------------------

TEST_F(WalkSameBytesTest, DumpsBeyondTheCapacityFailAloneWithTheLimitNamed)
{
    const std::string big = dir.File("big.atg");
    const std::string small = dir.File("small.atg");
    test::WriteFile(big, std::string(201, 'x'));
    test::WriteFile(small, std::string(200, 'x'));
    // 100 lone LFs become 200 bytes of CR LF: still in; 101 are not.
    FakeConsole console;
    console.input = std::string(101, '\n');
    EXPECT_EQ(RunWalk(Dumps({big, small, "-"}, 200), console), 1);
    EXPECT_EQ(console.messages, (Strings{big + ": Text exceeds memo capacity (200 bytes at most)",
                                         small + ": 0 locators -> " + dir.File("small.c"),
                                         "(standard input): Text exceeds memo capacity (200 bytes at most)"}));
    EXPECT_FALSE(FileExists(dir.File("big.c")));
    EXPECT_EQ(console.output, "");
}

TEST_F(WalkSameBytesTest, StandardStreamFailuresNameTheStream)
{
    FakeConsole console;  // no input to read
    EXPECT_EQ(RunWalk(Dumps({"-"}), console), 1);
    EXPECT_EQ(console.messages, Strings{"Cannot read standard input: Bad file descriptor"});
}

// --- the program ------------------------------------------------------------

struct ProgramRun {
    int status = -1;
    std::string out, err;
};

class WalkProgramTest : public ::testing::Test {
protected:
    ProgramRun Walk(const QStringList& args, const std::string& input = {})
    {
        QProcess process;
        process.setWorkingDirectory(QString::fromStdString(dir.Path()));
        process.start(ORVINEL_WALK_PROGRAM, args);
        EXPECT_TRUE(process.waitForStarted());
        process.write(input.data(), static_cast<qint64>(input.size()));
        process.closeWriteChannel();
        EXPECT_TRUE(process.waitForFinished(30000));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        return {process.exitCode(), process.readAllStandardOutput().toStdString(),
                process.readAllStandardError().toStdString()};
    }
    Strings Folder() const
    {
        Strings names;
        for (const QString& name : QDir(QString::fromStdString(dir.Path())).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
            names.push_back(name.toStdString());
        return names;
    }
    void SetUp() override { test::WriteFile(dir.File("gunboat.atg"), test::ReadFile(ORVINEL_TEST_DATA "gunboat.atg")); }

    test::TempDir dir;
    const std::string golden = test::ReadFile(ORVINEL_TEST_DATA "gunboat.c");
};

TEST_F(WalkProgramTest, WritesTheCodeBesideTheDumpAndNothingElse)
{
    const ProgramRun run = Walk({"gunboat.atg"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "gunboat.atg: 4 locators -> gunboat.c\n");
    EXPECT_EQ(test::ReadFile(dir.File("gunboat.c")), golden);
    // No settings file and no log file, here or beside the program.
    EXPECT_EQ(Folder(), (Strings{"gunboat.atg", "gunboat.c"}));
    const QDir bin = QFileInfo(ORVINEL_WALK_PROGRAM).dir();
    EXPECT_EQ(bin.entryList({"orvinel-walk*"}), QStringList{"orvinel-walk"});
}

// Megabytes of dump and code: the program's large blocks take another way
// through memory than small ones.
TEST_F(WalkProgramTest, LargeDumpGivesTheWindowsBytes)
{
    std::string dump;
    for (int i = 0; i < 30000; ++i) {
        const std::string n = std::to_string(i);
        dump += kHeader + " walk_" + n + "\r\n  name: walk_" + n + "\n\n  position:\r  " + n + ".5, -" + n +
                ".25 , " + n + "\r\n";
    }
    const std::string big = dir.File("big.atg");
    test::WriteFile(big, dump);
    const std::string expected = WindowCode(dir, big);
    ASSERT_GT(expected.size(), std::size_t{3} << 20);
    const ProgramRun run = Walk({"big.atg"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "big.atg: 30000 locators -> big.c\n");
    EXPECT_TRUE(test::ReadFile(dir.File("big.c")) == expected);
}

TEST_F(WalkProgramTest, ExistingCodeIsKeptWithoutForceAndOthersGoOn)
{
    test::WriteFile(dir.File("gunboat.c"), "hand-completed");
    test::WriteFile(dir.File("empty.atg"), "");
    const ProgramRun kept = Walk({"gunboat.atg", "missing.atg", ".", "empty.atg"});
    EXPECT_EQ(kept.status, 1);
    EXPECT_EQ(kept.err, "gunboat.c exists; use --force to replace it\n"
                        "Cannot open file missing.atg: No such file or directory\n"
                        "Cannot open file .: Is a directory\n"
                        "empty.atg: 0 locators -> empty.c\n");
    EXPECT_EQ(test::ReadFile(dir.File("gunboat.c")), "hand-completed");
    EXPECT_TRUE(FileExists(dir.File("empty.c")));

    const ProgramRun forced = Walk({"--force", "-q", "gunboat.atg"});
    EXPECT_EQ(forced.status, 0);
    EXPECT_EQ(forced.err, "");
    EXPECT_EQ(test::ReadFile(dir.File("gunboat.c")), golden);
}

TEST_F(WalkProgramTest, FailedForcedWriteKeepsTheOldFileWholeAndLeavesNoTemporaryFile)
{
    const std::string old(10000, 'o');
    test::WriteFile(dir.File("gunboat.c"), old);
    {
        std::string dump;
        for (int i = 0; i < 200; ++i)
            dump += "LOCATOR ADDED TO HIERARCHY:\r\n\r\n\r\n\r\n1.000000, 2.000000, 3.000000\r\n";
        test::WriteFile(dir.File("gunboat.atg"), dump);
    }
    ProgramRun run;
    {
        test::FileSizeLimit limit(4096);  // inherited by the program
        run = Walk({"-f", "gunboat.atg"});
    }
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.starts_with("Cannot create file gunboat.c: ")) << run.err;
    EXPECT_EQ(test::ReadFile(dir.File("gunboat.c")), old);
    EXPECT_EQ(Folder(), (Strings{"gunboat.atg", "gunboat.c"}));
}

TEST_F(WalkProgramTest, StandardInputAndOutput)
{
    const std::string dump = test::ReadFile(dir.File("gunboat.atg"));
    const ProgramRun piped = Walk({"-"}, dump);
    EXPECT_EQ(piped.status, 0);
    EXPECT_EQ(piped.out, golden);
    EXPECT_EQ(piped.err, "(standard input): 4 locators -> (standard output)\n");

    const ProgramRun toOutput = Walk({"-q", "-o", "-", "gunboat.atg"});
    EXPECT_EQ(toOutput.status, 0);
    EXPECT_EQ(toOutput.out, golden);
    EXPECT_EQ(toOutput.err, "");

    const ProgramRun toFile = Walk({"-o", "walk.c", "-"}, dump);
    EXPECT_EQ(toFile.status, 0);
    EXPECT_EQ(toFile.out, "");
    EXPECT_EQ(toFile.err, "(standard input): 4 locators -> walk.c\n");
    EXPECT_EQ(test::ReadFile(dir.File("walk.c")), golden);
    EXPECT_EQ(Walk({"-o", "walk.c", "-"}, dump).err, "walk.c exists; use --force to replace it\n");
    EXPECT_EQ(Walk({"-o", "gunboat.atg", "gunboat.atg"}).err,
              "gunboat.atg: the code file would replace its own dump\n");
    EXPECT_EQ(test::ReadFile(dir.File("gunboat.atg")), dump);

    // Not even --force puts a file in the place of a pipe or a device.
    ASSERT_EQ(::mkfifo(dir.File("pipe.c").c_str(), 0600), 0);
    const ProgramRun pipe = Walk({"-f", "-o", "pipe.c", "gunboat.atg"});
    EXPECT_EQ(pipe.status, 1);
    EXPECT_EQ(pipe.err, "Cannot create file pipe.c: Not a regular file\n");
    struct stat info {};
    ASSERT_EQ(::stat(dir.File("pipe.c").c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

TEST_F(WalkProgramTest, HelpVersionAndUsageErrors)
{
    const ProgramRun version = Walk({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "orvinel-walk 0.1.0.6\n");
    const ProgramRun help = Walk({"-h"});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.starts_with("Usage: orvinel-walk [options] DUMP...\n"));

    for (const QStringList& args : {QStringList{}, QStringList{"--bogus", "gunboat.atg"},
                                    QStringList{"-o", "x.c", "gunboat.atg", "gunboat.atg"}}) {
        const ProgramRun run = Walk(args);
        EXPECT_EQ(run.status, 2) << args.join(' ').toStdString();
        EXPECT_TRUE(run.err.starts_with("orvinel-walk: ")) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
    EXPECT_EQ(Folder(), Strings{"gunboat.atg"});
}

}  // namespace
}  // namespace orvinel
