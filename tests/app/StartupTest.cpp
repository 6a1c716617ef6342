/*
 * Tests the start-up sequence of RunStartup against a workspace fixture. Each test writes settings
 * and help files into a temporary program folder and starts from a separate temporary start
 * folder. It then compares the log text, help text, dialog start folders, current folder and
 * reported messages with what is expected. FullReport and Finished build the expected log lines in
 * the order start-up writes them, so a test adds only the lines that differ, such as
 * secondary-file or warning lines. Start is true only when start-up returns Finished, so failure
 * tests expect false.
 */
#include "app/ActivityLog.h"
#include "settings/IniFile.h"
#include "app/Startup.h"
#include "app/Commands.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>

namespace orvinel {
namespace {

using test::Lines;
using Strings = std::vector<std::string>;

// First log line of every start-up, prefixed with the shared stamp; every expected report begins
// with it verbatim.
const std::string kStarted = std::string(test::kStamp) + " Kesu walk file parser started";

// Start-up of a program "orvinel" in a fresh folder, run from another folder.
class StartupTest : public ::testing::Test, protected test::WorkspaceFixture {
protected:
    // The body runs after all members are built, so startDir exists and the guard was built while
    // the old folder was still current; relative names in the tests resolve from here.
    StartupTest() { QDir::setCurrent(QString::fromStdString(startDir.Path())); }

    bool Start(const std::string& programName = "orvinel")
    {
        // Concatenates without a separator, so programDir must end with a slash, as TempDir paths
        // do.
        return RunStartup(ws, programDir + programName) == StartupResult::Finished;
    }
    // QDir::currentPath has no trailing slash, so one is added to compare with TempDir paths and
    // programDir.
    static std::string CurrentDir() { return QDir::currentPath().toStdString() + "/"; }

    // The report of a start-up that read the first settings file and found
    // its documentation, with the log and secondary lines in between.
    Strings FullReport(const std::string& logFile, const Strings& secondary = {}) const
    {
        // Start line, first settings file, then log file; any secondary lines are inserted after
        // the log file and before the documentation lines.
        Strings lines{kStarted, " Read primary configuration file: ", "    " + programDir + "orvinel.ini",
                      " Log file is : ", "    " + logFile};
        lines.insert(lines.end(), secondary.begin(), secondary.end());
        for (const std::string& line :
             {std::string(" Read documentation file :"), "    " + programDir + "orvinel.txt"})
            lines.push_back(line);
        return lines;
    }
    // The empty string is the blank line after the closing line, which shows as a trailing CRLF
    // pair in the raw text.
    static Strings Finished(Strings lines)
    {
        lines.push_back(" Initialisation finished");
        lines.push_back("");
        return lines;
    }

    test::CurrentDirGuard currentDir;
    test::TempDir root, startDir;
    // root is declared first, so this is the root temp folder; a test may reassign it before
    // calling Start.
    std::string programDir = root.Path();
};

// Without orvinel.ini start-up still finishes, logging only the start and error lines. No help is
// loaded although orvinel.txt exists, no dialog folder is set, the current folder stays put and
// nothing is reported.
TEST_F(StartupTest, FirstStartWithoutSettingsReportsTheMissingFile)
{
    test::WriteFile(programDir + "orvinel.txt", "help");
    ASSERT_TRUE(Start());
    const Strings expected{kStarted, " Error: Configuration file " + programDir + "orvinel.ini not found!"};
    EXPECT_EQ(Lines(log.Text()), expected);
    EXPECT_EQ(test::ReadFile(programDir + "orvinel.log"), log.Text());
    EXPECT_EQ(help.Text(), "");
    EXPECT_EQ(openDialog.initialDir, "");
    EXPECT_EQ(saveDialog.initialDir, "");
    EXPECT_EQ(CurrentDir(), startDir.Path());
    EXPECT_TRUE(report.messages.empty());
}

TEST_F(StartupTest, EmptyMainSectionUsesTheDefaults)
{
    // A section with no keys, so every path falls back to the program folder.
    test::WriteFile(programDir + "orvinel.ini", "[Main]\r\n");
    test::WriteFile(programDir + "orvinel.txt", "Help\nline 2\n");
    ASSERT_TRUE(Start());
    const Strings expected{kStarted,
                           " Read primary configuration file: ",
                           "    " + programDir + "orvinel.ini",
                           " Log file is : ",
                           "    " + programDir + "orvinel.log",
                           " Read documentation file :",
                           "    " + programDir + "orvinel.txt",
                           " Initialisation finished",
                           ""};
    EXPECT_EQ(Lines(log.Text()), expected);
    // Same expectation built with the helpers, which ties the helpers to the literal list above.
    EXPECT_EQ(Lines(log.Text()), Finished(FullReport(programDir + "orvinel.log")));
    EXPECT_TRUE(log.Text().ends_with(" Initialisation finished\r\n\r\n"));
    EXPECT_EQ(test::ReadFile(programDir + "orvinel.log"), log.Text());
    // The help text comes back with CRLF line ends though the file used LF.
    EXPECT_EQ(help.Text(), "Help\r\nline 2\r\n");
    EXPECT_EQ(openDialog.initialDir, programDir);
    EXPECT_EQ(saveDialog.initialDir, programDir);
    EXPECT_EQ(CurrentDir(), programDir);
    EXPECT_EQ(ws.baseDir, programDir);
    EXPECT_EQ(ws.configPath, programDir + "orvinel.ini");
}

TEST_F(StartupTest, MissingDocumentationIsAWarningLine)
{
    // ATGDirectory sets the open dialog folder and CodeDirectory the save dialog folder; no
    // orvinel.txt exists here.
    test::WriteFile(programDir + "orvinel.ini", "[Kesu]\r\nATGDirectory=/ships/\r\nCodeDirectory=/code/\r\n");
    ASSERT_TRUE(Start());
    Strings expected = FullReport(programDir + "orvinel.log");
    expected.push_back("       Warning: documentation file not found");
    EXPECT_EQ(Lines(log.Text()), Finished(expected));
    EXPECT_EQ(openDialog.initialDir, "/ships/");
    EXPECT_EQ(saveDialog.initialDir, "/code/");
}

TEST_F(StartupTest, NamesAreLowerCasedInTheFileNamePartOnly)
{
    // A folder with a capital and a space shows that lower-casing touches only the file name.
    programDir = root.Path() + "Ship Tools/";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(programDir)));
    test::WriteFile(programDir + "orvinel.ini", "[Main]\r\n");
    test::WriteFile(programDir + "orvinel.txt", "help");
    // Settings and help names become orvinel.ini and orvinel.txt, while the log name keeps
    // OrVinel.
    ASSERT_TRUE(Start("OrVinel.Exe"));
    EXPECT_EQ(ws.configPath, programDir + "orvinel.ini");
    EXPECT_EQ(ws.docPath, programDir + "orvinel.txt");
    EXPECT_EQ(ws.logPath, programDir + "OrVinel.log");  // the log name keeps its capitals
    EXPECT_EQ(Lines(log.Text()), Finished(FullReport(programDir + "OrVinel.log")));
    EXPECT_EQ(help.Text(), "help");
    EXPECT_TRUE(test::ReadFile(programDir + "OrVinel.log").starts_with(kStarted));
}

TEST_F(StartupTest, LogFileInAMissingFolderIsCreated)
{
    // An absolute log path under folders that do not exist yet.
    const std::string logFile = root.Path() + "logs/deep/run.log";
    test::WriteFile(programDir + "orvinel.ini", "[Main]\r\nLogFile=" + logFile + "\r\n");
    ASSERT_TRUE(Start());
    Strings expected = FullReport(logFile);
    expected.push_back("       Warning: documentation file not found");
    EXPECT_EQ(Lines(log.Text()), Finished(expected));
    EXPECT_EQ(test::ReadFile(logFile), log.Text());
    // Once LogFile is given, no default log appears beside the program.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(programDir + "orvinel.log")));
}

TEST_F(StartupTest, RelativeLogFileIsWrittenBesideTheSettings)
{
    // A bare name resolves against the settings folder, here programDir.
    test::WriteFile(programDir + "orvinel.ini", "[Main]\r\nLogFile=run.log\r\n");
    ASSERT_TRUE(Start());
    // A line added after start-up must also reach the file, so the check covers more than the
    // start-up lines.
    ws.logView.Add("later");
    EXPECT_EQ(test::ReadFile(programDir + "run.log"), log.Text());
}

TEST_F(StartupTest, SecondarySettingsFileTakesOver)
{
    test::TempDir other;
    const std::string secondary = other.File("shared.ini");
    // This LogFile is never used: the log name comes from the first file only.
    test::WriteFile(secondary, "[Main]\r\nLogFile=/not/read.log\r\n[Kesu]\r\nATGDirectory=/ships/\r\n");
    // The first file points at the secondary one and has its own ATGDirectory, which the secondary
    // value overrides.
    test::WriteFile(programDir + "orvinel.ini", "[Main]\r\nConfigFile=" + secondary + "\r\n[Kesu]\r\nATGDirectory=/first/\r\n");
    ASSERT_TRUE(Start());
    // The first file's log, beside the program; documentation stays there too.
    Strings expected = FullReport(programDir + "orvinel.log",
                                  {" Secondary configuration file is defined :", "    " + secondary});
    expected.push_back("       Warning: documentation file not found");
    EXPECT_EQ(Lines(log.Text()), Finished(expected));
    // The secondary file becomes the settings file, and its folder becomes both the base folder
    // and the current folder.
    EXPECT_EQ(ws.configPath, secondary);
    EXPECT_EQ(ws.baseDir, other.Path());
    EXPECT_EQ(CurrentDir(), other.Path());
    EXPECT_EQ(openDialog.initialDir, "/ships/");
    EXPECT_EQ(saveDialog.initialDir, other.Path());  // not recorded there: the secondary file's folder

    // Later commands record their folders in the secondary file.
    const std::string code = root.File("walk.c");
    // The path the save dialog returns for the next SaveCode.
    saveDialog.answers = {code};
    SaveCode(ws);
    EXPECT_EQ(ReadIniString(secondary, "Kesu", "CodeDirectory", ""), root.Path());
    EXPECT_EQ(ReadIniString(programDir + "orvinel.ini", "Kesu", "CodeDirectory", "<none>"), "<none>");
}

TEST_F(StartupTest, RelativeSecondaryNameIsFoundFromTheStartFolder)
{
    QDir().mkpath(QString::fromStdString(startDir.File("conf")));
    // Each case pairs a ConfigFile value with the folder it must resolve to from startDir:
    // conf/shared.ini gives startDir/conf/, bare shared.ini gives startDir.
    const std::pair<std::string, std::string> cases[] = {
        {"conf/shared.ini", startDir.File("conf/")},
        {"shared.ini", startDir.Path()},
    };
    for (const auto& [name, folder] : cases) {
        // Start moves into the settings folder, so without this reset the second name would
        // resolve from conf/.
        QDir::setCurrent(QString::fromStdString(startDir.Path()));
        test::WriteFile(folder + "shared.ini", "[Kesu]\r\n");
        test::WriteFile(programDir + "orvinel.ini", "[Main]\r\nConfigFile=" + name + "\r\n");
        ASSERT_TRUE(Start());
        Strings expected = FullReport(programDir + "orvinel.log",
                                      {" Secondary configuration file is defined :", "    " + name});
        expected.push_back("       Warning: documentation file not found");
        EXPECT_EQ(Lines(log.Text()), Finished(expected));
        EXPECT_EQ(ws.configPath, folder + "shared.ini");
        EXPECT_EQ(openDialog.initialDir, folder);  // it records none: its own folder
        EXPECT_EQ(CurrentDir(), folder);
    }
}

TEST_F(StartupTest, UnreadableDocumentationEndsStartUp)
{
    test::WriteFile(programDir + "orvinel.ini", "[Main]\r\n");
    // A file that opens but cannot be read.
    ASSERT_TRUE(QFile::link("/proc/self/mem", QString::fromStdString(programDir + "orvinel.txt")));
    EXPECT_FALSE(Start());
    // The only message names the documentation file.
    EXPECT_EQ(report.messages, Strings{"Cannot open file " + programDir + "orvinel.txt"});
    // The log stops after the documentation lines, with no closing line.
    EXPECT_EQ(Lines(log.Text()), FullReport(programDir + "orvinel.log"));
    EXPECT_EQ(openDialog.initialDir, "");
    // Start-up ends before the log file is written, so these lines exist only in the view.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(programDir + "orvinel.log")));
    EXPECT_EQ(CurrentDir(), programDir);  // what was done stays done
}

TEST_F(StartupTest, MissingSecondarySettingsFileIsReported)
{
    // A path in a folder that does not exist.
    const std::string secondary = root.File("missing/shared.ini");
    test::WriteFile(programDir + "orvinel.ini", "[Main]\r\nConfigFile=" + secondary + "\r\n[Kesu]\r\nCodeDirectory=/code/\r\n");
    ASSERT_TRUE(Start());
    Strings expected = FullReport(programDir + "orvinel.log",
                                  {" Error: Secondary configuration file not found :", "    " + secondary});
    expected.push_back("       Warning: documentation file not found");
    EXPECT_EQ(Lines(log.Text()), Finished(expected));
    // The first file stays the settings file and its values apply, so the open dialog falls back
    // to the program folder and the save dialog takes /code/.
    EXPECT_EQ(ws.configPath, programDir + "orvinel.ini");
    EXPECT_EQ(openDialog.initialDir, programDir);
    EXPECT_EQ(saveDialog.initialDir, "/code/");
}

TEST_F(StartupTest, TwoRunsAppendToOneLogFile)
{
    test::WriteFile(programDir + "orvinel.ini", "[Main]\r\n");
    ASSERT_TRUE(Start());
    log.Add("last line of run 1");
    // Run 1's text includes a line added after start-up, which must already be in the file.
    const std::string firstRun = log.Text();
    log.SetOnChange({});  // the next run starts with a log view of its own
    ASSERT_TRUE(Start());
    // The second run appends to the file instead of overwriting it.
    EXPECT_EQ(test::ReadFile(programDir + "orvinel.log"), firstRun + log.Text());
}

TEST_F(StartupTest, FailedLogWriteEndsStartUpBeforeTheConnections)
{
    // A log folder that cannot be created: the first write fails.
    test::WriteFile(programDir + "orvinel.ini", "[Main]\r\nLogFile=/proc/orvinel-test/run.log\r\n");
    EXPECT_FALSE(Start());
    // Exactly one message, and it names the log path.
    ASSERT_EQ(report.messages.size(), 1u);
    EXPECT_NE(report.messages[0].find("/proc/orvinel-test/run.log"), std::string::npos);
    log.Add("not copied");  // no log connection, so no further error either
    EXPECT_EQ(report.messages.size(), 1u);
}

}  // namespace
}  // namespace orvinel
