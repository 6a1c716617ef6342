/*
 * Tests the workspace's file and code commands (loading a vertex dump, saving and opening code,
 * generating and updating walk code, telling stale code) through test::WorkspaceFixture, whose
 * dialogs hand out queued answers and whose report collects the messages a command raises. Each
 * test sets up the views, the dialog answers and sometimes an unwritable settings path or a file
 * size limit. It then runs commands, mostly through RunReported, and checks the views, the log
 * lines, the settings file and the report. In these tests RunReported returns true when only the
 * settings could not be written, and false when the command's own file fails.
 */
#include "app/ActivityLog.h"
#include "app/Commands.h"
#include "app/Startup.h"
#include "settings/IniFile.h"
#include "walk/WalkCode.h"
#include "walk/WalkCodeBuild.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <unistd.h>

#include <functional>

namespace orvinel {
namespace {

using test::Lines;
using Strings = std::vector<std::string>;

// Points the settings path into the test's own temporary folder, so SettingsFileExists shows
// whether any command wrote settings.
class FileCommandsTest : public ::testing::Test, protected test::WorkspaceFixture {
protected:
    // dir is a member and the fixture a base, so both are built before this body runs and dir.File
    // is already usable here.
    FileCommandsTest() { ws.configPath = dir.File("orvinel.ini"); }

    // A command's failure ends up in report.messages rather than escaping the test; the result
    // says whether the command went through.
    bool Run(void (*command)(Workspace&))
    {
        return RunReported(report, [&] { command(ws); });
    }
    std::string Setting(const char* key) const { return ReadIniString(ws.configPath, "Kesu", key, "<none>"); }
    bool SettingsFileExists() const { return QFile::exists(QString::fromStdString(ws.configPath)); }

    test::TempDir dir;
};

// With no answers queued, each dialog is shown once and cancelled, and neither command may log,
// edit a view, propose a name or create the settings file.
TEST_F(FileCommandsTest, CancelChangesNothing)
{
    vertex.Add("vertex");
    code.Add("code");
    // Both commands take a Workspace&, so they fit Run's function pointer.
    for (auto* command : {&LoadVertexFile, &SaveCode})
        ASSERT_TRUE(Run(command));
    EXPECT_EQ(openDialog.shown, 1);
    EXPECT_EQ(saveDialog.shown, 1);
    EXPECT_EQ(log.Text(), "");
    EXPECT_EQ(vertex.Text(), "vertex\r\n");
    EXPECT_EQ(code.Text(), "code\r\n");
    EXPECT_EQ(saveDialog.fileName, "");
    EXPECT_FALSE(SettingsFileExists());
}

TEST_F(FileCommandsTest, ChoicesThatDoNotExistStopSilently)
{
    // Each loop pass takes one answer from each dialog: a missing file, the folder itself, then
    // the missing file again to open; a path in a folder that does not exist, a bare relative name
    // and an empty name to save.
    openDialog.answers = {dir.File("missing.atg"), dir.Path(), dir.File("missing.atg")};
    saveDialog.answers = {dir.File("no/such/folder/walk.c"), std::string("walk.c"), std::string("")};
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(Run(LoadVertexFile));
        ASSERT_TRUE(Run(SaveCode));
    }
    EXPECT_EQ(log.Text(), "");
    EXPECT_FALSE(SettingsFileExists());
    EXPECT_TRUE(report.messages.empty());
}

TEST_F(FileCommandsTest, LoadRecordsTheFolderAndProposesTheCodeName)
{
    const std::string atg = dir.File("gunboat.atg");
    test::WriteFile(atg, "line 1\nline 2\n");
    openDialog.answers = {atg};
    ASSERT_TRUE(Run(LoadVertexFile));
    // The log shows the heading on one line and the chosen path indented by four spaces on the
    // next.
    EXPECT_EQ(Lines(log.Text()), (Strings{std::string(test::kStamp) + " Loading vertex file ", "    " + atg}));
    // dir.Path() ends with a separator, so the recorded folder of ".../gunboat.atg" is ".../" with
    // its trailing slash.
    EXPECT_EQ(Setting("ATGDirectory"), dir.Path());
    EXPECT_EQ(Lines(vertex.Text()), (Strings{"line 1", "line 2"}));
    EXPECT_EQ(saveDialog.fileName, "gunboat.c");
    EXPECT_EQ(openDialog.initialDir, dir.Path());  // where the user last chose a file

    // Lone LF breaks come back as CR LF when saved.
    code.LoadFromFile(atg);
    const std::string target = dir.File("gunboat.c");
    saveDialog.answers = {target};
    ASSERT_TRUE(Run(SaveCode));
    EXPECT_EQ(test::ReadFile(target), "line 1\r\nline 2\r\n");
    EXPECT_EQ(Setting("CodeDirectory"), dir.Path());
    EXPECT_EQ(Lines(log.Text()).back(), "    " + target);
    EXPECT_TRUE(report.messages.empty());
}

TEST_F(FileCommandsTest, ProposedNameReplacesTheExtension)
{
    // Only the last extension is replaced, whatever its case ("Gunboat.ATG" gives "Gunboat.c"),
    // and a name without one gets ".c" added.
    const std::pair<std::string, std::string> cases[] = {
        {"walk.atg", "walk.c"},
        {"noext", "noext.c"},
        {"ship.v2.atg", "ship.v2.c"},
        {"Gunboat.ATG", "Gunboat.c"},
    };
    // The files sit in a folder whose name holds a dot, so a dot in the folder cannot pass for the
    // extension of "noext".
    QDir().mkpath(QString::fromStdString(dir.File("dotted.dir")));
    for (const auto& [name, proposed] : cases) {
        const std::string file = dir.File("dotted.dir/" + name);
        test::WriteFile(file, "");
        openDialog.answers = {file};
        ASSERT_TRUE(Run(LoadVertexFile));
        EXPECT_EQ(saveDialog.fileName, proposed);
    }
}

TEST_F(FileCommandsTest, SavesTheCodeViewAsItStands)
{
    const std::string target = dir.File("walk.c");
    test::WriteFile(target, "an older walk script");
    saveDialog.answers = {target};
    ASSERT_TRUE(Run(SaveCode));
    // Saving is not skipped for an empty view: the 20 bytes of the old file become none.
    EXPECT_EQ(test::ReadFile(target), "");  // an empty code view gives an empty file

    GenerateCode(ws);
    saveDialog.answers = {target};
    ASSERT_TRUE(Run(SaveCode));
    const std::string saved = test::ReadFile(target);
    EXPECT_EQ(saved, code.Text());
    EXPECT_TRUE(saved.ends_with("\r\n}\r\n"));
}

// A folder that cannot be remembered costs the user no work: the failure is
// told once per run and cause, and the dump is loaded and the code saved all
// the same.
TEST(RememberedFolders, UnwritableSettingsAreToldOnceAndTheCommandsGoOn)
{
    // A fresh Scene for each case keeps a settings path broken by one case from reaching the next.
    struct Scene : test::WorkspaceFixture {
        test::TempDir dir;
    };
    struct Case {
        const char* what;
        std::function<void(Scene&)> arrange;  // makes ws.configPath unwritable
        bool needsAnUnprivilegedUser = false;
    };
    // The three ways: the settings name is a folder; the file holds 8 bytes of header plus 1048576
    // semicolons, past 1 MiB; the program folder allows only reading and listing.
    const Case cases[] = {
        {"settings name taken by a folder", [](Scene& s) { s.ws.configPath = s.dir.Path(); }},
        {"settings file over 1 MiB",
         [](Scene& s) {
             s.ws.configPath = s.dir.File("orvinel.ini");
             test::WriteFile(s.ws.configPath, "[Kesu]\r\n" + std::string(1 << 20, ';'));
         }},
        {"program folder not writable",
         [](Scene& s) {
             const QString program = QString::fromStdString(s.dir.File("program"));
             QDir().mkpath(program);
             QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
             s.ws.configPath = s.dir.File("program/orvinel.ini");
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Folder permissions do not stop root, so that case would find the settings writable.
        if (c.needsAnUnprivilegedUser && ::geteuid() == 0)
            continue;  // root may make files in any folder
        Scene s;
        c.arrange(s);
        const std::string atg = s.dir.File("gunboat.atg");
        const std::string target = s.dir.File("walk.c");
        test::WriteFile(atg, "new vertex text");
        s.code.Add("code");
        s.openDialog.answers = {atg, atg};
        s.saveDialog.answers = {target};
        // Each of the three commands tries to record a folder; the report must still hold exactly
        // one message.
        for (auto* command : {&LoadVertexFile, &SaveCode, &LoadVertexFile})
            EXPECT_TRUE(RunReported(s.report, [&] { command(s.ws); }));
        EXPECT_EQ(s.report.messages, Strings{"Unable to write to " + s.ws.configPath});
        EXPECT_FALSE(s.report.reasons.at(0).empty());
        EXPECT_EQ(s.vertex.Text(), "new vertex text");
        EXPECT_EQ(s.saveDialog.fileName, "gunboat.c");
        EXPECT_EQ(test::ReadFile(target), "code\r\n");
        // Each command writes two log lines, a heading and the indented path: 3 × 2 = 6.
        EXPECT_EQ(Lines(s.log.Text()).size(), 6u);
    }
}

// Where a full disk stands in: no file of the process may grow, so the
// settings file cannot be replaced; the code is written to a file that
// already has its room.
TEST_F(FileCommandsTest, SettingsThatCannotGrowDoNotStopTheSave)
{
    // The old target already holds 100 bytes, so writing the 6 bytes of "code\r\n" fits under the
    // limit.
    const std::string target = dir.File("walk.c");
    test::WriteFile(target, std::string(100, 'o'));
    code.Add("code");
    saveDialog.answers = {target};
    {
        // With a limit of 20 bytes no settings file fits: "[Kesu]\r\n" (8) and "CodeDirectory="
        // (14) already make 22 before the folder.
        test::FileSizeLimit limit(20);
        EXPECT_TRUE(Run(SaveCode));
    }
    EXPECT_EQ(report.messages, Strings{"Unable to write to " + ws.configPath});
    EXPECT_EQ(test::ReadFile(target), "code\r\n");
}

TEST_F(FileCommandsTest, FolderWithALineBreakIsNotWrittenIntoTheSettings)
{
    // Written as it is, this folder name would add a [Main] section with a LogFile key; the load
    // must refuse to record it, yet still load the vertex text.
    const std::string folder = dir.File("x\n[Main]\nLogFile=/tmp/planted.log\n");
    QDir().mkpath(QString::fromStdString(folder));
    test::WriteFile(folder + "walk.atg", "vertex");
    openDialog.answers = {folder + "walk.atg"};
    EXPECT_TRUE(Run(LoadVertexFile));
    EXPECT_EQ(report.messages, Strings{"Unable to write to " + ws.configPath});
    EXPECT_EQ(ReadIniString(ws.configPath, "Main", "LogFile", "<none>"), "<none>");
    // The file holds no break, so the view's text keeps none.
    EXPECT_EQ(vertex.Text(), "vertex");
}

TEST_F(FileCommandsTest, LogFileErrorsDoNotStopTheCommand)
{
    // Once ConnectLogFile is pointed at a folder, no line can reach the log file, yet both
    // commands must go on.
    ws.logPath = dir.Path();  // a folder: every line fails to reach it
    ConnectLogFile(ws);
    const std::string atg = dir.File("gunboat.atg");
    test::WriteFile(atg, "vertex");
    openDialog.answers = {atg};
    saveDialog.answers = {dir.File("walk.c")};
    ASSERT_TRUE(Run(LoadVertexFile));
    ASSERT_TRUE(Run(SaveCode));
    EXPECT_EQ(vertex.Text(), "vertex");
    EXPECT_TRUE(QFile::exists(QString::fromStdString(dir.File("walk.c"))));
    EXPECT_EQ(report.messages.size(), 1u);  // told once, not at every line
}

TEST_F(FileCommandsTest, UnwritableTargetKeepsTheOldFile)
{
    QDir().mkpath(QString::fromStdString(dir.File("taken.c")));
    const std::string target = dir.File("walk.c");
    test::WriteFile(target, "old code");
    code.Add(std::string(6000, 'x'));
    // The first save goes to a name taken by a folder; the second goes to the real target under a
    // 4096-byte limit, which the 6000-byte text exceeds.
    saveDialog.answers = {dir.File("taken.c"), target};
    EXPECT_FALSE(Run(SaveCode));
    {
        test::FileSizeLimit limit(4096);
        EXPECT_FALSE(Run(SaveCode));
    }
    EXPECT_EQ(report.messages, (Strings{"Cannot create file " + dir.File("taken.c"), "Cannot create file " + target}));
    EXPECT_EQ(test::ReadFile(target), "old code");
    // The folder is recorded before the write fails, so the failed save still leaves it in the
    // settings.
    EXPECT_EQ(Setting("CodeDirectory"), dir.Path());  // recorded before the write
    // 6000 characters plus the CR LF that Add appends: the view is untouched by the failed saves.
    EXPECT_EQ(code.Text().size(), 6002u);
}

TEST_F(FileCommandsTest, UnreadableVertexFileIsReportedAfterTheFolderIsRecorded)
{
    // A file that opens but cannot be read.
    const std::string atg = "/proc/self/mem";
    vertex.Add("kept");
    openDialog.answers = {atg};
    EXPECT_FALSE(Run(LoadVertexFile));
    EXPECT_EQ(report.messages, Strings{"Cannot open file " + atg});
    EXPECT_EQ(Setting("ATGDirectory"), "/proc/self/");
    EXPECT_EQ(vertex.Text(), "kept\r\n");
}

// The road a user takes, from the first start to a saved code file.
TEST_F(FileCommandsTest, GenerateLogsAroundTheRebuiltCode)
{
    // One locator block: the header, three empty lines, then the coordinates.
    vertex.Add("LOCATOR ADDED TO HIERARCHY:");
    for (const char* line : {"", "", "", "1,2,3"})
        vertex.Add(line);
    code.Add("typed by hand");
    GenerateCode(ws);
    MemoryTextView expected;
    // The expected text is built by the same ReplaceLines path as the command, so line breaks
    // compare alike; the typed line must be gone.
    expected.ReplaceLines(BuildWalkCode(vertex).pieces);
    EXPECT_EQ(code.Text(), expected.Text());
    EXPECT_EQ(Lines(log.Text()), (Strings{std::string(test::kStamp) + " Generating code file now ...",
                                          std::string(test::kStamp) + " code file generated"}));
}

TEST_F(FileCommandsTest, UpdateKeepsTheHandWrittenCodeAndLogsWhatChanged)
{
    const std::string locator = "LOCATOR ADDED TO HIERARCHY:\r\n\r\n\r\n\r\n";
    vertex.LoadFromBytes(locator + "1,2,3\r\n");
    GenerateCode(ws);
    const std::string handWritten = code.Text() + "// by hand\r\n";
    code.LoadFromBytes(handWritten);
    // Worked case: the first vertex goes from 1,2,3 to 1,2,30 (1 coordinate changed), and a second
    // locator adds 4,5,6 (3 added), so the count goes from 1 to 2 and the warning follows.
    vertex.LoadFromBytes(locator + "1,2,30\r\n" + locator + "4,5,6\r\n");
    log.Clear();
    int changes = 0;
    code.SetOnChange([&] { ++changes; });

    UpdateCode(ws);
    MemoryTextView generated;
    generated.ReplaceLines(BuildWalkCode(vertex).pieces);
    EXPECT_EQ(code.Text(), generated.Text() + "// by hand\r\n");
    // The whole update raises one change notification, not one per edited line.
    EXPECT_EQ(changes, 1);
    const std::string stamp = test::kStamp;
    EXPECT_EQ(Lines(log.Text()), (Strings{stamp + " Updating code now ...", stamp + " code updated",
                                          "    vertices: 1 before, 2 after",
                                          "    1 coordinate changed, 3 added, 0 removed",
                                          "       Warning: the number of vertices changed; graph and type entries "
                                          "may now refer to other vertices"}));

    // Up to date: nothing changes, and no warning.
    log.Clear();
    UpdateCode(ws);
    EXPECT_EQ(changes, 1);
    // A second update finds nothing to change, raises no notification and writes the heading, the
    // result and the two detail lines, without the warning.
    EXPECT_EQ(Lines(log.Text()).size(), 4u);
}

TEST_F(FileCommandsTest, UpdateOfCodeThatIsNoWalkCodeChangesNothing)
{
    vertex.LoadFromBytes("LOCATOR ADDED TO HIERARCHY:\r\n\r\n\r\n\r\n1,2,3\r\n");
    code.Add("int main() { return 0; }");
    // Without a _walk_verts declaration, only the heading is logged before the refusal.
    EXPECT_FALSE(Run(&UpdateCode));
    EXPECT_EQ(code.Text(), "int main() { return 0; }\r\n");
    ASSERT_EQ(report.messages.size(), 1u);
    EXPECT_EQ(report.messages[0], "The code view holds no walk code to update (no declaration of a _walk_verts "
                                  "array). Generate code (Ctrl+G) writes it from the vertex view.");
    EXPECT_EQ(Lines(log.Text()), (Strings{std::string(test::kStamp) + " Updating code now ..."}));
}

// Code that holds walk code but cannot be updated as it stands is refused
// in the update's own words; a comment of a removed line is counted in the
// log's detail line.
TEST_F(FileCommandsTest, UpdateTellsWhatStandsInTheWayAndWhatItKept)
{
    const std::string locator = "LOCATOR ADDED TO HIERARCHY:\r\n\r\n\r\n\r\n";
    vertex.LoadFromBytes(locator + "1,2,3\r\n");
    // A declaration without the init definition is walk code that cannot be updated, so the
    // refusal names the function it looked for.
    code.Add("float Frigate_walk_verts[0];");
    code.Add("void Frigate_walk_init();");
    EXPECT_FALSE(Run(&UpdateCode));
    EXPECT_EQ(code.Text(), "float Frigate_walk_verts[0];\r\nvoid Frigate_walk_init();\r\n");
    ASSERT_EQ(report.messages.size(), 1u);
    EXPECT_EQ(report.messages[0], "The code view cannot be updated (no definition of Frigate_walk_init to add the "
                                  "assignments to); it is left as it is.");

    GenerateCode(ws);
    code.LoadFromBytes(code.Text() + "void More()\r\n{\r\n}\r\n");
    const std::string extra = "\tGunboatx_walk_verts[3] = 4; // ladder\r\n";
    std::string text = code.Text();
    // Puts the extra line before the closing brace that comes just before "void More", as the last
    // line of the function there.
    text.insert(text.find("\r\n}\r\nvoid More") + 2, extra);
    code.LoadFromBytes(text);
    log.Clear();
    UpdateCode(ws);
    EXPECT_EQ(code.Text().find("Gunboatx_walk_verts[3] ="), std::string::npos);
    // The assignment is dropped, but its trailing comment stays on a line of its own with the same
    // tab.
    EXPECT_NE(code.Text().find("\r\n\t// ladder\r\n}\r\nvoid More"), std::string::npos);
    const std::string stamp = test::kStamp;
    EXPECT_EQ(Lines(log.Text()),
              (Strings{stamp + " Updating code now ...", stamp + " code updated", "    vertices: 1 before, 1 after",
                       "    0 coordinates changed, 0 added, 1 removed, 1 comment kept"}));
}

// The code view says when the vertex view no longer holds what its code
// came from: after another load, or an edit of the vertex view; Generate
// and Update make it current again.
TEST_F(FileCommandsTest, StaleCodeIsToldUntilGeneratedOrUpdated)
{
    const std::string locator = "LOCATOR ADDED TO HIERARCHY:\r\n\r\n\r\n\r\n1,2,3\r\n";
    const std::string empty = dir.File("empty.atg");
    const std::string ship = dir.File("ship300.atg");
    test::WriteFile(empty, "no locators\r\n");
    test::WriteFile(ship, locator + locator);
    // Before any code exists there is no notice, and the vertex view counts as typed by hand.
    EXPECT_EQ(StaleCodeNotice(ws), "");  // no code yet
    EXPECT_EQ(VertexViewLabel(ws), "text typed by hand");

    // The first load takes the file without locators, so the generated code comes from 0 locators;
    // the second load brings in the two-locator dump.
    openDialog.answers = {empty, ship};
    LoadVertexFile(ws);
    GenerateCode(ws);
    EXPECT_EQ(StaleCodeNotice(ws), "");
    LoadVertexFile(ws);
    EXPECT_EQ(StaleCodeNotice(ws), "Code from empty.atg (0 locators); the vertex view holds ship300.atg: Ctrl+G "
                                   "generates, Ctrl+Shift+G updates and keeps your edits.");
    UpdateCode(ws);
    EXPECT_EQ(StaleCodeNotice(ws), "");
    ASSERT_TRUE(ws.findings);
    EXPECT_EQ(FindingsText(*ws.findings), "2 locators found");

    // An edit of the vertex view makes the code stale even though the file name is the same.
    vertex.Add("typed");
    EXPECT_EQ(StaleCodeNotice(ws), "Code from ship300.atg (2 locators); the vertex view holds ship300.atg, edited "
                                   "since: Ctrl+G generates, Ctrl+Shift+G updates and keeps your edits.");
    GenerateCode(ws);
    EXPECT_EQ(StaleCodeNotice(ws), "");
    // Only changes on the vertex side make code stale.
    code.Add("// edits in the code view change nothing of that");
    EXPECT_EQ(StaleCodeNotice(ws), "");
}

TEST(FileCommandsRoad, StartLoadGenerateSave)
{
    test::CurrentDirGuard currentDir;
    test::WorkspaceFixture f;
    test::TempDir program, ships;
    // A settings file that already holds a comment and a section must keep them; the command's
    // keys are appended after them.
    test::WriteFile(program.File("orvinel.ini"), "; my settings\r\n[Main]\r\n");
    const std::string atg = ships.File("gunboat.atg");
    test::WriteFile(atg, test::ReadFile(ORVINEL_TEST_DATA "gunboat.atg"));
    const std::string target = ships.File("gunboat.c");

    // The program path lies in the program folder, and both the settings and the log file are read
    // back from there.
    ASSERT_EQ(RunStartup(f.ws, program.File("orvinel")), StartupResult::Finished);
    const std::string startupBlock = f.log.Text();

    f.openDialog.answers = {atg};
    LoadVertexFile(f.ws);
    GenerateCode(f.ws);
    // The save answer is the proposed name in the ships folder, so the target is gunboat.c beside
    // the dump.
    f.saveDialog.answers = {ships.Path() + f.saveDialog.fileName};
    SaveCode(f.ws);

    EXPECT_EQ(test::ReadFile(target), test::ReadFile(ORVINEL_TEST_DATA "gunboat.c"));
    const std::string stamp = test::kStamp;
    EXPECT_EQ(test::ReadFile(program.File("orvinel.log")),
              startupBlock + stamp + " Loading vertex file \r\n    " + atg + "\r\n" + stamp +
                  " Generating code file now ...\r\n" + stamp + " code file generated\r\n" + stamp +
                  " Saving code file \r\n    " + target + "\r\n");
    // The recent list puts the newest entry first: the saved code, then the loaded dump.
    EXPECT_EQ(test::ReadFile(program.File("orvinel.ini")),
              "; my settings\r\n[Main]\r\n[Kesu]\r\nATGDirectory=" + ships.Path() + "\r\nCodeDirectory=" +
                  ships.Path() + "\r\n[Recent]\r\nFile1=code:" + target + "\r\nFile2=dump:" + atg + "\r\n");
    EXPECT_TRUE(f.report.messages.empty());
}

// A long command tells its progress where it can stop; stopped at any of
// those points, it leaves the views, their histories and what is known of
// the code as they were, with only its first log line written, as a failed
// command does. Where it cannot stop, it only shows how far it is.
TEST_F(FileCommandsTest, AStopWhereACommandCanStopLeavesEverythingAsItWas)
{
    std::string dump;
    // 40000 locators give a dump large enough for each command to report progress several times.
    for (int i = 0; i < 40000; ++i)
        dump += "LOCATOR ADDED TO HIERARCHY:\r\n\r\n\r\n\r\n" + std::to_string(i) + ", 2.5, -" + std::to_string(i % 7) +
                "\r\n";
    const std::string dumpFile = dir.File("big.atg");
    const std::string otherCode = dir.File("other.c");
    test::WriteFile(dumpFile, dump);
    openDialog.answers = {dumpFile};
    LoadVertexFile(ws);
    GenerateCode(ws);
    test::WriteFile(otherCode, code.Text() + "// other\r\n");

    // What a stopped command must leave as it was; the history place shows whether an undo step
    // slipped in.
    struct Snapshot {
        std::string vertices, code;
        std::uint64_t place;
        std::optional<std::uint64_t> loadedVersion;
        std::optional<std::string> origin;
        std::size_t recentFiles;
        bool operator==(const Snapshot&) const = default;
    };
    const auto snapshot = [&] {
        const auto& origin = ws.codeDocument.CodeOrigin();
        return Snapshot{vertex.Text(),
                        code.Text(),
                        code.HistoryPlace(),
                        ws.loadedDump ? std::optional(ws.loadedDump->version) : std::nullopt,
                        origin ? std::optional(origin->label) : std::nullopt,
                        ws.recentFiles.size()};
    };
    struct Case {
        const char* name;
        std::function<void()> run;
        // Null where the command logs no final line of its own, so no count is checked.
        const char* lastLogLine;  // written only by a run to its end
    };
    const Case cases[] = {
        {"Generate", [&] { GenerateCode(ws); }, " code file generated"},
        {"Update", [&] { UpdateCode(ws); }, " code updated"},
        {"Open code file",
         [&] {
             openCodeDialog.answers = {otherCode};
             OpenCodeFile(ws);
         },
         nullptr},
        {"Load",
         [&] {
             openDialog.answers = {dumpFile};
             LoadVertexFile(ws);
         },
         nullptr},
        // Once the dump is loaded, the update that follows cannot stop.
        {"Reload and update", [&] { ReloadAndUpdate(ws); }, " code updated"},
    };
    // Counts occurrences, stepping one byte past each find, so overlapping occurrences are counted
    // too.
    const auto count = [](const std::string& text, std::string_view part) {
        std::size_t n = 0;
        for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++n;
        return n;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Stops at the 1st, 2nd, ... stoppable point until a run passes all of them; if stopAt = 3
        // runs through, the command offered exactly 2 points.
        for (int stopAt = 1;; ++stopAt) {
            SCOPED_TRACE(stopAt);
            const Snapshot before = snapshot();
            // Counted before the run, since earlier complete runs of the same case have already
            // written this line.
            const std::size_t endLines = c.lastLogLine ? count(log.Text(), c.lastLogLine) : 0;
            int stoppable = 0;
            std::uint64_t lastDone = 0;
            std::string lastWhat;
            bool shownOnly = false;
            ws.progress = [&](std::string_view what, std::uint64_t done, std::uint64_t total, bool canStop) {
                EXPECT_LE(done, total);
                if (what == lastWhat) {
                    EXPECT_GE(done, lastDone);
                }
                lastWhat = what;
                lastDone = done;
                // Once the command cannot stop, it does not become stoppable again.
                EXPECT_FALSE(canStop && shownOnly);
                shownOnly = shownOnly || !canStop;
                // Thrown from inside the command, as a user's stop would arrive.
                if (canStop && ++stoppable == stopAt)
                    throw WorkStopped();
            };
            bool stopped = false;
            try {
                c.run();
            } catch (const WorkStopped&) {
                stopped = true;
            }
            // The callback holds references to this pass's locals, which are gone after the pass,
            // so it must not stay installed.
            ws.progress = nullptr;
            if (!stopped) {
                // A run that was not stopped means the points are used up, and fewer than two is
                // too few to test.
                EXPECT_GT(stopAt, 2) << "too few points to stop at";
                break;
            }
            EXPECT_TRUE(snapshot() == before);
            if (c.lastLogLine) {
                EXPECT_EQ(count(log.Text(), c.lastLogLine), endLines);
            }
        }
    }
    // A stop is no failure and raises no message.
    EXPECT_TRUE(report.messages.empty());
}

}  // namespace
}  // namespace orvinel
