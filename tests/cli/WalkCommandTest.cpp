/*
 * Tests the walk command-line tool in three layers: argument parsing through ParseWalkCommandLine,
 * in-process runs of RunWalk against a FakeConsole, and runs of the built program as a child
 * process. The in-process and program tests compare their code byte for byte with what the
 * window's Load, Generate, Save and Update commands write, which WindowCode and the update tests
 * produce as the reference. Each fixture owns a TempDir; dumps are written there first, and code
 * files land beside them, so a code file left over by an earlier step is removed or rewritten
 * before the next run. Messages and exit status are checked exactly, in the order the dumps were
 * given.
 */
#include "WalkCommand.h"

#include "util/Files.h"
#include "app/Commands.h"
#include "walk/WalkCode.h"
#include "walk/WalkCodeBuild.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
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
    // Hands back at most maxBytes from the front of input; a longer input comes back cut to
    // maxBytes.
    std::optional<std::string> ReadInput(std::size_t maxBytes, std::string* reason) override
    {
        // An unset input stands for a standard input that cannot be read; the reason given here is
        // the text StandardStreamFailuresNameTheStream expects in the message.
        if (!input) {
            *reason = "Bad file descriptor";
            return std::nullopt;
        }
        return input->substr(0, maxBytes);
    }
    bool WriteOutput(std::string_view bytes, std::string*) override
    {
        // Output is collected whole and writing always succeeds, so no run here fails on output;
        // the reason argument is never set.
        output.append(bytes);
        return true;
    }
    // Keeps every message line in order, because the tests compare the full list, not just whether
    // a line is present.
    void Message(const std::string& line) override { messages.push_back(line); }

    // Left empty unless a test sets it; only runs with the dump "-" read it.
    std::optional<std::string> input;
    std::string output;
    Strings messages;
};

// Only the dumps and the capacity are set; update, force, quiet and output keep their defaults, so
// tests that need them set them on the returned options.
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
    // The settings path is put inside the temp dir, so running the window commands writes nothing
    // outside it.
    test::WorkspaceFixture window;
    window.ws.configPath = dir.File("orvinel.ini");
    const std::string code = dir.File("window.c");
    // Each dialog is given one answer: the open dialog picks the dump and the save dialog picks
    // window.c. The three commands then run in that order, and each must report success for the
    // saved file to be a valid reference.
    window.openDialog.answers = {dump};
    window.saveDialog.answers = {code};
    for (auto* command : {&LoadVertexFile, &GenerateCode, &SaveCode})
        EXPECT_TRUE(RunReported(window.report, [&] { command(window.ws); }));
    // These bytes are the reference that every walk output in this file must match.
    return test::ReadFile(code);
}

// --- the command line ------------------------------------------------------

struct ParseCase {
    // Besides action and usageError, the fields are checked only for cases whose action is Run.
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
    // Bundled short flags take a value at the end: "-fo out.c" gives force and out.c, "-oout.c"
    // takes the rest of the word. "--" ends the options, so "-q" and "-" after it are dumps. Help
    // or version wins over any error, even one given before it.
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
    // The update cases live apart because ParseCase has no update field. Naming standard output,
    // through "-o -" or a dump of "-", must be refused with this message.
    const std::string toOutput = "--update needs a code file to update, not standard output";
    for (const auto& [args, problem] : std::vector<std::pair<Strings, std::string>>{
             {{"--update", "a.atg"}, ""},
             {{"-u", "-o", "x.c", "a.atg"}, ""},
             // --force with --update: update even from a dump cut short.
             {{"--update", "--force", "a.atg"}, ""},
             {{"-uf", "a.atg"}, ""},
             {{"--update", "-o", "-", "a.atg"}, toOutput},
             {{"--update", "-"}, toOutput},
         }) {
        // An empty problem means a Run with update set; otherwise the action is UsageError and
        // update stays false.
        const WalkCommandLine line = ParseWalkCommandLine(args);
        EXPECT_EQ(line.usageError, problem) << ::testing::PrintToString(args);
        EXPECT_EQ(line.action, problem.empty() ? A::Run : A::UsageError) << ::testing::PrintToString(args);
        EXPECT_EQ(line.options.update, problem.empty()) << ::testing::PrintToString(args);
    }
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const WalkCommandLine line = ParseWalkCommandLine(c.args);
        EXPECT_EQ(line.action, c.action);
        EXPECT_EQ(line.usageError, c.usageError);
        // Help, version and usage errors leave the options unchecked, since they carry no run.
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
    // Words are split at spaces, commas, double quotes and backticks, so "`-q`, `--quiet`" gives
    // -q and --quiet. A one-character word, the lone "-", is never taken, but "--" is.
    std::set<std::string> options;
    std::string word;
    // The extra space flushes the last word, which otherwise would never reach the check.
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
    // Gathers the lines strictly after the first one starting with from and before the next one
    // starting with to. The from line itself is excluded, and nothing is gathered if from never
    // appears.
    std::vector<std::string> lines;
    std::istringstream in(text);
    bool inside = false;
    for (std::string line; std::getline(in, line);) {
        // The to test runs before inside is set, so a from line that also starts with to, as ".SH
        // OPTIONS" does with ".SH", does not end the range at once.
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
    // Option lines start within six columns, while wrapped description lines are indented further.
    // The option column ends at the first double space after the start, so description words that
    // begin with a dash are not taken.
    std::set<std::string> help;  // the first column of each option's line
    for (const std::string& line : LinesBetween(WalkHelpText(), "Options:", "An existing"))
        if (const std::size_t start = line.find_first_not_of(' '); start <= 6)
            help.merge(OptionsIn(line.substr(0, line.find("  ", start))));
    // Guards against an empty match: two empty sets would compare equal below and prove nothing.
    EXPECT_TRUE(help.contains("--output") && help.contains("--")) << ::testing::PrintToString(help);

    std::set<std::string> manPage;  // the tag line after each .TP
    bool tag = false;
    // The man page and README are found relative to the test data folder.
    for (std::string line : LinesBetween(test::ReadFile(ORVINEL_TEST_DATA "../../docs/orvinel-walk.1"), ".SH OPTIONS", ".SH")) {
        // Drops troff font escapes, which are three characters long like \fB, then turns each "\-"
        // into "-", so the options compare with the help text.
        for (std::size_t at; (at = line.find("\\f")) != line.npos;)
            line.erase(at, 3);
        for (std::size_t at; (at = line.find("\\-")) != line.npos;)
            line.erase(at, 1);
        if (tag)
            manPage.merge(OptionsIn(line));
        // Only the line right after a .TP holds an option tag.
        tag = line == ".TP";
    }
    EXPECT_EQ(manPage, help);

    std::set<std::string> readme;  // the first cell of each row of the option table
    // Only table rows whose first cell starts with a backtick name options; the header and
    // separator rows are skipped.
    for (const std::string& line : LinesBetween(test::ReadFile(ORVINEL_TEST_DATA "../../README.md"), "| Option |", "Exit status"))
        if (line.starts_with("| `"))
            readme.merge(OptionsIn(line.substr(0, line.find('|', 1))));
    EXPECT_EQ(readme, help);
}

TEST(WalkCommandLineTest, CodeFileIsTheSaveDialogsProposalInTheDumpsFolder)
{
    // Only the last extension is replaced, whatever its case: "ship.v2.atg" gives "ship.v2.c" and
    // "ship.ATG" gives "ship.c". A dot in a folder name is not an extension, so "/a.b/ship" just
    // gains ".c".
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

// The text that starts each locator in a dump.
const std::string kHeader = "LOCATOR ADDED TO HIERARCHY:";

std::vector<DumpCase> SmallDumps()
{
    using namespace std::string_literals;
    // Each case covers an edge of the reader: CR, LF, CRLF and LF CR breaks mixed; a NUL partway,
    // which needs the s suffix so the literal is not cut at the NUL; a very long line; no final
    // break; and headers in lowercase, after a space, with no coordinates, or at the very end.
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
        // Exit 0 and exactly one message that is not a warning, the summary line, are expected;
        // any number of warnings may follow. The code is read from the name CodeFileName gives
        // beside the dump.
        FakeConsole console;
        EXPECT_EQ(RunWalk(Dumps({dump}), console), 0);
        EXPECT_EQ(std::count_if(console.messages.begin(), console.messages.end(),
                                [](const std::string& line) { return line.find(": warning: ") == line.npos; }),
                  1);
        return test::ReadFile(CodeFileName(dump));
    }
    // The code of the bytes read from standard input, written to standard output.
    std::string WalkStandardStreams(const std::string& bytes)
    {
        // The dump "-" makes RunWalk read console.input and write the code to console.output
        // instead of a file.
        FakeConsole console;
        console.input = bytes;
        EXPECT_EQ(RunWalk(Dumps({"-"}), console), 0);
        return console.output;
    }

    // A fresh folder for each test; every dump and code file of the test is made in it.
    test::TempDir dir;
};

TEST_F(WalkSameBytesTest, GoldenDump)
{
    // The dump is copied into the temp dir, so the code written beside it lands there and not in
    // the test data.
    const std::string dump = dir.File("gunboat.atg");
    test::WriteFile(dump, test::ReadFile(ORVINEL_TEST_DATA "gunboat.atg"));
    const std::string expected = test::ReadFile(ORVINEL_TEST_DATA "gunboat.c");
    // ASSERT because if the window itself no longer matches the golden file, the walk comparisons
    // that follow say nothing.
    ASSERT_EQ(WindowCode(dir, dump), expected);
    EXPECT_EQ(WalkFile(dump), expected);
    EXPECT_EQ(WalkStandardStreams(test::ReadFile(dump)), expected);
}

TEST_F(WalkSameBytesTest, SmallDumps)
{
    for (const DumpCase& c : SmallDumps()) {
        SCOPED_TRACE(c.name);
        // Every case reuses the same dump name, so the code left by the previous case is removed
        // first; without --force a run refuses to replace an existing code file.
        const std::string dump = dir.File("dump.atg");
        test::WriteFile(dump, c.bytes);
        std::remove(CodeFileName(dump).c_str());
        const std::string expected = WindowCode(dir, dump);
        // Even the empty dump must give some code, so an empty reference would point to a failed
        // save rather than an empty result.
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
    // With a capacity of 200, the 201-byte file is over and the 200-byte file is exactly in. Exit
    // 1 comes from the failures, yet the small dump is still written; messages follow the order of
    // the dumps, and only failures and warnings carry the program name.
    EXPECT_EQ(RunWalk(Dumps({big, small, "-"}, 200), console), 1);
    EXPECT_EQ(console.messages,
              (Strings{"orvinel-walk: " + big + ": Text exceeds memo capacity (200 bytes at most)",
                       small + ": 0 locators -> " + dir.File("small.c"),
                       "orvinel-walk: " + small + ": warning: No locators found: a header must read \"" + kHeader +
                           "\" at the start of its line",
                       "orvinel-walk: (standard input): Text exceeds memo capacity (200 bytes at most)"}));
    // A dump over the capacity leaves no code file behind.
    EXPECT_FALSE(FileExists(dir.File("big.c")));
    EXPECT_EQ(console.output, "");
}

TEST_F(WalkSameBytesTest, StandardStreamFailuresNameTheStream)
{
    FakeConsole console;  // no input to read
    EXPECT_EQ(RunWalk(Dumps({"-"}), console), 1);
    EXPECT_EQ(console.messages, Strings{"orvinel-walk: Cannot read standard input: Bad file descriptor"});
}

// --- updating code files ------------------------------------------------------

// What a user does after a re-export: the code they worked on is updated
// with the new dump, the same bytes as the window's Update code writes;
// a dump without a code file gets its code new; a file that holds no walk
// code is left alone and reported, and the others go on.
TEST_F(WalkSameBytesTest, UpdateKeepsTheWorkAndMatchesTheWindow)
{
    // A header followed by four line breaks, so the coordinates sit on the fifth line of each
    // locator.
    const std::string locator = kHeader + "\r\n\r\n\r\n\r\n";
    const std::string ship = dir.File("ship.atg");
    const std::string fresh = dir.File("fresh.atg");
    const std::string other = dir.File("other.atg");
    test::WriteFile(ship, locator + "1,2,3\r\n");
    test::WriteFile(fresh, locator + "7,8,9\r\n");
    test::WriteFile(other, locator + "7,8,9\r\n");
    {
        FakeConsole console;
        // The first run writes ship.c fresh; it is then worked on by hand like a user would.
        ASSERT_EQ(RunWalk(Dumps({ship}), console), 0);
    }
    std::string worked = test::ReadFile(dir.File("ship.c"));
    // Every "Gunboatx" in the generated code becomes "Frigate", and a hand comment is put after
    // the code. The update must keep both, which the check on window.code below shows.
    for (std::size_t at; (at = worked.find("Gunboatx")) != std::string::npos;)
        worked.replace(at, 8, "Frigate");
    worked += "// graph by hand\r\n";
    test::WriteFile(dir.File("ship.c"), worked);
    // A code file with no walk declarations, to be refused while the other dumps go on.
    test::WriteFile(dir.File("other.c"), "int main() { return 0; }\n");
    // The new dump changes the first z from 3 to 30 and adds a second locator. That counts as 1
    // coordinate changed and 3 added, and the vertices go from 1 to 2, as the messages below
    // state.
    test::WriteFile(ship, locator + "1,2,30\r\n" + locator + "4,5,6\r\n");

    // The window with the worked-on code in its code view and the new dump.
    test::WorkspaceFixture window;
    window.ws.configPath = dir.File("orvinel.ini");
    // The window holds the new dump and the worked code, so its Update code produces the reference
    // bytes for ship.c.
    window.vertex.LoadFromFile(ship);
    window.code.LoadFromBytes(worked);
    ASSERT_TRUE(RunReported(window.report, [&] { UpdateCode(window.ws); }));

    FakeConsole console;
    WalkOptions options = Dumps({ship, other, fresh});
    options.update = true;
    // Exit 1 comes only from other.c being refused; ship.c is updated and fresh.c, which did not
    // exist, is written new.
    EXPECT_EQ(RunWalk(options, console), 1);
    EXPECT_EQ(test::ReadFile(dir.File("ship.c")), window.code.Text());
    // The last assignment, index 5 with value 6, closes the init function, and the renamed prefix
    // and the hand comment after the brace both survive.
    EXPECT_NE(window.code.Text().find("Frigate_walk_verts[5] = 6\r\n\r\n}\r\n// graph by hand"), std::string::npos);
    EXPECT_EQ(test::ReadFile(dir.File("other.c")), "int main() { return 0; }\n");
    EXPECT_EQ(test::ReadFile(dir.File("fresh.c")), WindowCode(dir, fresh));
    EXPECT_EQ(console.messages,
              (Strings{ship + ": 2 locators -> " + dir.File("ship.c") +
                           " (updated: 1 coordinate changed, 3 added, 0 removed)",
                       "orvinel-walk: " + dir.File("ship.c") + ": warning: the number of vertices changed from 1 to 2; "
                                                                "graph and type entries may now refer to other vertices",
                       "orvinel-walk: " + dir.File("other.c") + " holds no walk code to update (no declaration of a "
                                                                "_walk_verts array); it is left as it is",
                       fresh + ": 1 locator -> " + dir.File("fresh.c")}));
}

// A code file that cannot be updated as it stands is left as it is, the
// refusal saying why; the kept comments show in the line of what changed.
TEST_F(WalkSameBytesTest, UpdateRefusesInTheUpdatesWordsAndCountsKeptComments)
{
    const std::string locator = kHeader + "\r\n\r\n\r\n\r\n";
    const std::string ship = dir.File("ship.atg");
    test::WriteFile(ship, locator + "1,2,3\r\n");
    // The array is declared and the function only prototyped, so there is no body to put
    // assignments into and the file must stay as it was.
    const std::string prototypeOnly = "float Frigate_walk_verts[0];\r\nvoid Frigate_walk_init();\r\n";
    test::WriteFile(dir.File("ship.c"), prototypeOnly);
    WalkOptions options = Dumps({ship});
    options.update = true;
    {
        FakeConsole console;
        EXPECT_EQ(RunWalk(options, console), 1);
        EXPECT_EQ(console.messages, Strings{"orvinel-walk: " + dir.File("ship.c") +
                                            " cannot be updated (no definition of "
                                            "Frigate_walk_init to add the assignments to); it "
                                            "is left as it is"});
        EXPECT_EQ(test::ReadFile(dir.File("ship.c")), prototypeOnly);
    }
    // Six slots hold two vertices, and slot 3 carries a comment. A one-locator dump needs three
    // slots, so slot 3 is removed, its comment is kept on a line of its own, and the size becomes
    // 3.
    test::WriteFile(dir.File("ship.c"),
                    "float F_walk_verts[6];\r\nvoid F_walk_init()\r\n{\r\n\tF_walk_verts[0] = 1;\r\n"
                    "\tF_walk_verts[1] = 2;\r\n\tF_walk_verts[2] = 3;\r\n"
                    "\tF_walk_verts[3] = 4; /* ladder */\r\n}\r\n");
    FakeConsole console;
    // Exit 0 even with the warning that the vertex count went from 2 to 1.
    EXPECT_EQ(RunWalk(options, console), 0);
    EXPECT_EQ(test::ReadFile(dir.File("ship.c")), "float F_walk_verts[3];\r\nvoid F_walk_init()\r\n{\r\n"
                                                  "\tF_walk_verts[0] = 1;\r\n\tF_walk_verts[1] = 2;\r\n"
                                                  "\tF_walk_verts[2] = 3;\r\n\t/* ladder */\r\n}\r\n");
    EXPECT_EQ(console.messages, (Strings{ship + ": 1 locator -> " + dir.File("ship.c") +
                                             " (updated: 0 coordinates changed, 0 added, 1 removed, 1 comment kept)",
                                         "orvinel-walk: " + dir.File("ship.c") +
                                             ": warning: the number of vertices changed from 2 to 1; "
                                             "graph and type entries may now refer to other vertices"}));
}

// What an update would lose is refused, the code file left as it is and
// the other dumps going on: a code file larger than any code a dump gives
// (it would be written back cut), a dump without locators (every assignment
// would go), a dump that a NUL byte cuts short (unless --force is given as
// well); and a second dump of the run that leads to the same code file.
TEST_F(WalkSameBytesTest, UpdateLosesNothingAndTwoDumpsNeverShareACodeFile)
{
    using namespace std::string_literals;
    const std::string locator = kHeader + "\r\n\r\n\r\n\r\n";
    const std::string ship = dir.File("ship.atg");
    const std::string code = dir.File("ship.c");
    const std::string handWork = "\t// ladder, by hand\r\n";
    // Writes the dump, removes any old code so a run without --force may write, generates the
    // code, and puts a hand line before the last closing brace. The file is rewritten and its text
    // returned as the state each case must leave untouched.
    const auto worked = [&](const std::string& dump) {
        test::WriteFile(ship, dump);
        std::remove(code.c_str());
        FakeConsole console;
        EXPECT_EQ(RunWalk(Dumps({ship}), console), 0);
        std::string text = test::ReadFile(code);
        text.insert(text.rfind('}'), handWork);
        test::WriteFile(code, text);
        return text;
    };
    // Three locators, nine coordinates.
    const std::string full = locator + "1,2,3\r\n" + locator + "4,5,6\r\n" + locator + "7,8,9\r\n";
    struct Case {
        const char* name;
        std::string dump;
        std::size_t capacity;
        bool force;
        std::string message;
    };
    const std::string cut = locator + "1,2,3\r\n\0"s + locator + "4,5,6\r\n";
    for (const Case& c : std::vector<Case>{
             {"code file beyond the capacity", full, full.size(), false,
              "orvinel-walk: " + code + ": Text exceeds memo capacity (" +
                  std::to_string(CodeCapacityFor(full.size())) + " bytes at most); it is left as it is"},
             {"dump without locators", "", TextView::kMaxCapacity, false,
              "orvinel-walk: " + code +
                  " cannot be updated (the dump has no locators, so every assignment would "
                  "go); it is left as it is"},
             {"dump cut short by a NUL", cut, TextView::kMaxCapacity, false,
              "orvinel-walk: " + ship + ": a NUL byte on line 6 ends the text; what follows it is not loaded; " + code +
                  " is left as it is (give --force as well to update it from the text before the NUL)"},
         }) {
        SCOPED_TRACE(c.name);
        // Each case starts from a freshly worked code file made from the full dump.
        std::string before = worked(full);
        // Only the capacity case sets a capacity of its own. Appending CodeCapacityFor(capacity)
        // slashes makes the code file longer than any code a dump of that capacity can give, so
        // writing it back would cut it.
        if (c.capacity != TextView::kMaxCapacity) {
            // Grown by hand past what any dump of the capacity gives.
            before += std::string(CodeCapacityFor(c.capacity), '/') + "\r\n";
            test::WriteFile(code, before);
        }
        test::WriteFile(ship, c.dump);
        // The capacity goes into the options so the run judges the code file by the same limit.
        WalkOptions options = Dumps({ship}, c.capacity);
        options.update = true;
        FakeConsole console;
        EXPECT_EQ(RunWalk(options, console), 1);
        EXPECT_EQ(console.messages, Strings{c.message});
        // EXPECT_TRUE on the comparison keeps a failure from printing both texts, which may be
        // long.
        EXPECT_TRUE(test::ReadFile(code) == before);
    }
    {
        // With --force the update goes on from the text before the NUL, and the NUL warning comes
        // last. The hand line must still be there.
        SCOPED_TRACE("a dump cut short, updated with --force as well");
        worked(full);
        test::WriteFile(ship, cut);
        WalkOptions options = Dumps({ship});
        options.update = options.force = true;
        FakeConsole console;
        EXPECT_EQ(RunWalk(options, console), 0);
        EXPECT_EQ(console.messages.back(), "orvinel-walk: " + ship +
                                               ": warning: a NUL byte on line 6 ends the text; what follows it is "
                                               "not loaded");
        const std::string updated = test::ReadFile(code);
        EXPECT_NE(updated.find(handWork), std::string::npos);
        EXPECT_NE(updated.find("_walk_verts[3]\r\n"), std::string::npos);
    }
    {
        SCOPED_TRACE("two dumps, one code file");
        // "ship.new" loses its last extension just as "ship.atg" does, so both dumps lead to
        // ship.c. The second is left out even with --force, and ship.c keeps the first dump's
        // code, equal to the window's.
        const std::string other = dir.File("ship.new");
        test::WriteFile(ship, full);
        test::WriteFile(other, locator + "0,0,0\r\n");
        WalkOptions options = Dumps({ship, other});
        options.force = true;
        FakeConsole console;
        EXPECT_EQ(RunWalk(options, console), 1);
        EXPECT_EQ(console.messages.back(), "orvinel-walk: " + code + " was written from " + ship +
                                               " in this run; the code of " + other +
                                               " would replace it, so it is "
                                               "left out");
        EXPECT_EQ(test::ReadFile(code), WindowCode(dir, ship));
    }
}

// --- the program ------------------------------------------------------------

struct ProgramRun {
    // Stays -1 unless a run sets it.
    int status = -1;
    std::string out, err;
};

// The golden dump holds a locator whose coordinates are not all numbers.
const std::string kGoldenWarning = "orvinel-walk: gunboat.atg: warning: 4 locators found; 1 with coordinates "
                                   "missing or not numbers, on line 40\n";

class WalkProgramTest : public ::testing::Test {
protected:
    // Runs the built program in the temp dir, so messages show relative names. The input is
    // written and then standard input is closed, so the program sees the end of the stream. It
    // waits up to 30 seconds and expects a normal exit rather than a crash.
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
    // A shell command line in which "$0" is the program: for arguments of
    // any bytes, pipes and redirections.
    ProgramRun Shell(const std::string& commandLine)
    {
        // The program path is passed as the argument after the script, where sh makes it "$0".
        // Neither the start nor the exit kind is checked here, only the code and the two streams.
        QProcess process;
        process.setWorkingDirectory(QString::fromStdString(dir.Path()));
        process.start("/bin/sh", {"-c", QString::fromStdString(commandLine), ORVINEL_WALK_PROGRAM});
        EXPECT_TRUE(process.waitForFinished(30000));
        return {process.exitCode(), process.readAllStandardOutput().toStdString(),
                process.readAllStandardError().toStdString()};
    }
    Strings Folder() const
    {
        Strings names;
        // Hidden entries are listed too, so a stray settings or temporary file would show; the
        // test compares against names in sorted order.
        for (const QString& name : QDir(QString::fromStdString(dir.Path())).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
            names.push_back(name.toStdString());
        return names;
    }
    // Every program test starts with a copy of the golden dump in its own folder.
    void SetUp() override { test::WriteFile(dir.File("gunboat.atg"), test::ReadFile(ORVINEL_TEST_DATA "gunboat.atg")); }

    test::TempDir dir;
    const std::string golden = test::ReadFile(ORVINEL_TEST_DATA "gunboat.c");
};

TEST_F(WalkProgramTest, WritesTheCodeBesideTheDumpAndNothingElse)
{
    // The name is relative, resolved in the working directory Walk sets.
    const ProgramRun run = Walk({"gunboat.atg"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "gunboat.atg: 4 locators -> gunboat.c\n" + kGoldenWarning);
    EXPECT_EQ(test::ReadFile(dir.File("gunboat.c")), golden);
    // No settings file and no log file, here or beside the program.
    EXPECT_EQ(Folder(), (Strings{"gunboat.atg", "gunboat.c"}));
    // Among the names beginning with the program's name, the program's folder must hold only the
    // program itself.
    const QDir bin = QFileInfo(ORVINEL_WALK_PROGRAM).dir();
    EXPECT_EQ(bin.entryList({"orvinel-walk*"}), QStringList{"orvinel-walk"});
}

// Megabytes of dump and code: the program's large blocks take another way
// through memory than small ones.
TEST_F(WalkProgramTest, LargeDumpGivesTheWindowsBytes)
{
    // Thirty thousand locators, each with text after the header, a name line, and CR, LF and CRLF
    // breaks mixed in, with coordinates such as 7.5, -7.25 and 7.
    std::string dump;
    for (int i = 0; i < 30000; ++i) {
        const std::string n = std::to_string(i);
        dump += kHeader + " walk_" + n + "\r\n  name: walk_" + n + "\n\n  position:\r  " + n + ".5, -" + n +
                ".25 , " + n + "\r\n";
    }
    const std::string big = dir.File("big.atg");
    test::WriteFile(big, dump);
    const std::string expected = WindowCode(dir, big);
    // More than 3 MiB of code (3 << 20 bytes), so the run works on megabytes as the comment above
    // requires.
    ASSERT_GT(expected.size(), std::size_t{3} << 20);
    const ProgramRun run = Walk({"big.atg"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "big.atg: 30000 locators -> big.c\n");
    // EXPECT_TRUE keeps a failure from printing megabytes.
    EXPECT_TRUE(test::ReadFile(dir.File("big.c")) == expected);
}

TEST_F(WalkProgramTest, ExistingCodeIsKeptWithoutForceAndOthersGoOn)
{
    test::WriteFile(dir.File("gunboat.c"), "hand-completed");
    test::WriteFile(dir.File("empty.atg"), "");
    // An existing code file, a missing file, a directory and an empty dump. Each gets its own
    // message in order, the run goes on to the end and exits 1.
    const ProgramRun kept = Walk({"gunboat.atg", "missing.atg", ".", "empty.atg"});
    EXPECT_EQ(kept.status, 1);
    EXPECT_EQ(kept.err, "orvinel-walk: gunboat.c exists; use --force to replace it, or --update to update it\n"
                        "orvinel-walk: Cannot open file missing.atg: No such file or directory\n"
                        "orvinel-walk: Cannot open file .: Is a directory; for the dumps in it, give ./*.atg\n"
                        "empty.atg: 0 locators -> empty.c\n"
                        "orvinel-walk: empty.atg: warning: No locators found: a header must read \"" +
                            kHeader + "\" at the start of its line\n");
    EXPECT_EQ(test::ReadFile(dir.File("gunboat.c")), "hand-completed");
    EXPECT_TRUE(FileExists(dir.File("empty.c")));

    // -q drops the summary line but keeps warnings, and --force replaces the hand-completed file
    // with the golden code.
    const ProgramRun forced = Walk({"--force", "-q", "gunboat.atg"});
    EXPECT_EQ(forced.status, 0);
    EXPECT_EQ(forced.err, kGoldenWarning);  // warnings show with -q too
    EXPECT_EQ(test::ReadFile(dir.File("gunboat.c")), golden);
}

TEST_F(WalkProgramTest, FailedForcedWriteKeepsTheOldFileWholeAndLeavesNoTemporaryFile)
{
    // The old code is larger than the limit, so a correct result shows the write did not shrink or
    // cut it.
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
        // The limit holds only within this block, so the checks after it run without it.
        test::FileSizeLimit limit(4096);  // inherited by the program
        run = Walk({"-f", "gunboat.atg"});
    }
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.starts_with("orvinel-walk: Cannot create file gunboat.c: ")) << run.err;
    EXPECT_EQ(test::ReadFile(dir.File("gunboat.c")), old);
    // Only the dump and the old code remain, so no partial temporary file was left.
    EXPECT_EQ(Folder(), (Strings{"gunboat.atg", "gunboat.c"}));
}

TEST_F(WalkProgramTest, StandardInputAndOutput)
{
    const std::string dump = test::ReadFile(dir.File("gunboat.atg"));
    // The dump "-" reads the piped bytes and, with no -o, writes the code to standard output; the
    // messages name both streams.
    const ProgramRun piped = Walk({"-"}, dump);
    EXPECT_EQ(piped.status, 0);
    EXPECT_EQ(piped.out, golden);
    EXPECT_EQ(piped.err, "(standard input): 4 locators -> (standard output)\n"
                         "orvinel-walk: (standard input): warning: 4 locators found; 1 with coordinates missing or "
                         "not numbers, on line 40\n");

    const ProgramRun toOutput = Walk({"-q", "-o", "-", "gunboat.atg"});
    EXPECT_EQ(toOutput.status, 0);
    EXPECT_EQ(toOutput.out, golden);
    EXPECT_EQ(toOutput.err, kGoldenWarning);

    // Input from standard input, code to a named file; the run after it is refused because walk.c
    // now exists.
    const ProgramRun toFile = Walk({"-o", "walk.c", "-"}, dump);
    EXPECT_EQ(toFile.status, 0);
    EXPECT_EQ(toFile.out, "");
    EXPECT_EQ(toFile.err.substr(0, toFile.err.find('\n') + 1), "(standard input): 4 locators -> walk.c\n");
    EXPECT_EQ(test::ReadFile(dir.File("walk.c")), golden);
    EXPECT_EQ(Walk({"-o", "walk.c", "-"}, dump).err,
              "orvinel-walk: walk.c exists; use --force to replace it, or --update to update it\n");
    // Naming the dump itself as the output is refused, and the dump keeps its bytes.
    EXPECT_EQ(Walk({"-o", "gunboat.atg", "gunboat.atg"}).err,
              "orvinel-walk: gunboat.atg: the code file would replace its own dump\n");
    EXPECT_EQ(test::ReadFile(dir.File("gunboat.atg")), dump);

    // Not even --force puts a file in the place of a pipe or a device.
    ASSERT_EQ(::mkfifo(dir.File("pipe.c").c_str(), 0600), 0);
    const ProgramRun pipe = Walk({"-f", "-o", "pipe.c", "gunboat.atg"});
    EXPECT_EQ(pipe.status, 1);
    EXPECT_EQ(pipe.err, "orvinel-walk: Cannot create file pipe.c: Not a regular file\n");
    struct stat info {};
    ASSERT_EQ(::stat(dir.File("pipe.c").c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

// A code file is never written over its dump, whatever name leads there.
TEST_F(WalkProgramTest, TheDumpIsNeverReplacedByItsCode)
{
    const std::string dump = test::ReadFile(dir.File("gunboat.atg"));
    // A symbolic link, a hard link and a path through sub/.. all lead to the dump, and gunboat.c,
    // the default code name, is made a link to it too. Each run must exit 1 and leave the dump
    // unchanged, with --force and with --update.
    ASSERT_EQ(::symlink("gunboat.atg", dir.File("link.c").c_str()), 0);
    ASSERT_EQ(::link(dir.File("gunboat.atg").c_str(), dir.File("hard.c").c_str()), 0);
    ASSERT_EQ(::mkdir(dir.File("sub").c_str(), 0700), 0);
    ASSERT_EQ(::symlink("gunboat.atg", dir.File("gunboat.c").c_str()), 0);
    for (const QStringList& args : {QStringList{"--force", "gunboat.atg"},
                                    QStringList{"--force", "-o", "link.c", "gunboat.atg"},
                                    QStringList{"--force", "-o", "hard.c", "gunboat.atg"},
                                    QStringList{"--force", "-o", "sub/../gunboat.atg", "gunboat.atg"},
                                    QStringList{"--update", "-o", "link.c", "gunboat.atg"}}) {
        const ProgramRun run = Walk(args);
        EXPECT_EQ(run.status, 1) << args.join(' ').toStdString();
        EXPECT_NE(run.err.find("the code file would replace its own dump"), std::string::npos) << run.err;
        EXPECT_EQ(test::ReadFile(dir.File("gunboat.atg")), dump) << args.join(' ').toStdString();
    }
}

// Input is bounded before it is read: what the window would refuse is
// refused, an endless stream stops at the limit or at its first NUL, and
// files that block are refused at once.
TEST_F(WalkProgramTest, InputThatNeverEndsOrBlocksIsRefusedQuickly)
{
    // (How fast: bench/cli/compare.sh. A read without end would hold the
    // test until its time runs out.)
    const ProgramRun yes = Shell("yes | \"$0\" -o - -");
    // "yes" never ends, so the read has to stop at the capacity and report it, exit 1.
    EXPECT_EQ(yes.status, 1);
    EXPECT_EQ(yes.err, "orvinel-walk: (standard input): Text exceeds memo capacity (134217728 bytes at most)\n");

    // A NUL ends the text: /dev/zero gives the code of an empty dump at once.
    const ProgramRun zero = Shell("\"$0\" -q -o - - < /dev/zero");
    // The first byte read is a NUL, so the text is empty and the code is that of an empty dump.
    // The expected bytes come from BuildWalkCode on an empty view, put into a code view through
    // ReplaceLines.
    EXPECT_EQ(zero.status, 0);
    MemoryTextView empty, code;
    code.ReplaceLines(BuildWalkCode(empty).pieces);
    EXPECT_EQ(zero.out, code.Text());

    // Larger than the window takes: refused by its size, unread (a sparse
    // file of 4 GiB); files that may block, refused by their names.
    {
        // resize makes a 4 GiB file without writing its bytes, so it is refused by its size and
        // never read.
        QFile big(QString::fromStdString(dir.File("big.atg")));
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        ASSERT_TRUE(big.resize(qint64{4} << 30));
    }
    // /proc/kmsg and /dev/zero are refused by their paths, before any read could block or run
    // forever.
    const ProgramRun big = Walk({"big.atg", "/proc/kmsg", "/dev/zero"});
    EXPECT_EQ(big.status, 1);
    EXPECT_EQ(big.err, "orvinel-walk: big.atg: Text exceeds memo capacity (134217728 bytes at most)\n"
                       "orvinel-walk: Cannot open file /proc/kmsg: a system file under /proc, /sys or /dev\n"
                       "orvinel-walk: Cannot open file /dev/zero: a system file under /proc, /sys or /dev\n");
}

// Names are kept as bytes: one that is not valid UTF-8 is refused as such,
// and no file is read or made under another name.
TEST_F(WalkProgramTest, NamesThatAreNotUtf8AreRefusedNotChanged)
{
    namespace fs = std::filesystem;
    // The dump is given a name that is not valid UTF-8.
    const fs::path badDump = dir.File("bad\xff\xfename.atg");
    fs::copy_file(dir.File("gunboat.atg"), badDump);
    // printf in the shell makes the argument from escapes, so the raw bytes reach the program;
    // Walk would pass its arguments through QString.
    const ProgramRun dump = Shell("\"$0\" \"$(printf 'bad\\377\\376name.atg')\"");
    EXPECT_EQ(dump.status, 1);
    EXPECT_EQ(dump.err, "orvinel-walk: Cannot open file bad\xff\xfename.atg: file name is not valid UTF-8\n");
    const ProgramRun output = Shell("\"$0\" -o \"$(printf 'out\\377.c')\" gunboat.atg");
    EXPECT_EQ(output.status, 1);
    EXPECT_EQ(output.err, "orvinel-walk: Cannot create file out\xff.c: file name is not valid UTF-8\n");
    // Only these two names may exist, so no file was made under a changed spelling of the bad
    // name.
    std::set<std::string> names;  // as the file system spells them
    for (const fs::directory_entry& entry : fs::directory_iterator(dir.Path()))
        names.insert(entry.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"bad\xff\xfename.atg", "gunboat.atg"}));
    fs::remove(badDump);  // a name Qt cannot remove either
}

TEST_F(WalkProgramTest, HelpVersionAndUsageErrors)
{
    // Version and help go to standard output with exit 0.
    const ProgramRun version = Walk({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "orvinel-walk 0.1.0.6\n");
    const ProgramRun help = Walk({"-h"});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.starts_with("Usage: orvinel-walk [options] DUMP...\n"));

    // Each usage error exits 2 and writes exactly one line, starting with the program name, to
    // standard error.
    for (const QStringList& args : {QStringList{}, QStringList{"--bogus", "gunboat.atg"},
                                    QStringList{"-o", "x.c", "gunboat.atg", "gunboat.atg"}}) {
        const ProgramRun run = Walk(args);
        EXPECT_EQ(run.status, 2) << args.join(' ').toStdString();
        EXPECT_TRUE(run.err.starts_with("orvinel-walk: ")) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
    // None of these runs leaves a file behind.
    EXPECT_EQ(Folder(), Strings{"gunboat.atg"});
}

}  // namespace
}  // namespace orvinel
