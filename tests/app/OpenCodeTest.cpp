#include "app/Commands.h"
#include "settings/IniFile.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>

namespace orvinel {
namespace {

using test::Lines;
using Strings = std::vector<std::string>;

class OpenCodeTest : public ::testing::Test, protected test::WorkspaceFixture {
protected:
    OpenCodeTest() { ws.configPath = dir.File("orvinel.ini"); }
    bool Run(void (*command)(Workspace&))
    {
        return RunReported(report, [&] { command(ws); });
    }

    test::TempDir dir;
};

// Yesterday's code comes back into the code view by the views' line rules,
// logged as the other file commands are, its folder recorded as the code
// folder and its name proposed for saving.
TEST_F(OpenCodeTest, OpensSavedCodeAsTheCodeViewsTextAndProposesItsName)
{
    const std::string file = dir.File("ship.c");
    test::WriteFile(file, "int   Frigate_walk_count;\nvoid Frigate_walk_init()\r{\r\n}");
    code.Add("unsaved work");
    openCodeDialog.answers = {file};
    ASSERT_TRUE(Run(OpenCodeFile));
    EXPECT_EQ(code.Text(), "int   Frigate_walk_count;\r\nvoid Frigate_walk_init()\r\n{\r\n}");
    EXPECT_EQ(Lines(log.Text()), (Strings{std::string(test::kStamp) + " Opening code file ", "    " + file}));
    EXPECT_EQ(ReadIniString(ws.configPath, "Kesu", "CodeDirectory", ""), dir.Path());
    EXPECT_EQ(saveDialog.fileName, "ship.c");
    EXPECT_EQ(ws.codeDocument.ProposedName(), "ship.c");
    EXPECT_FALSE(ws.codeDocument.IsModified());
    EXPECT_EQ(saveDialog.initialDir, dir.Path());
    EXPECT_EQ(openCodeDialog.initialDir, dir.Path());
    EXPECT_TRUE(report.messages.empty());
}

TEST_F(OpenCodeTest, CancelMissingFileTooLargeOrTheDumpChangeNothing)
{
    const std::string dump = dir.File("ship.atg");
    test::WriteFile(dump, "dump");
    openDialog.answers = {dump};
    ASSERT_TRUE(Run(LoadVertexFile));
    log.Clear();
    code.Add("unsaved work");
    const std::string large = dir.File("large.c");
    test::WriteFile(large, std::string(2000, 'x'));
    code.SetCapacity(1000);
    openCodeDialog.answers = {std::nullopt, dir.File("missing.c"), large, dump};
    for (int i = 0; i < 4; ++i)
        Run(OpenCodeFile);
    EXPECT_EQ(code.Text(), "unsaved work\r\n");
    EXPECT_EQ(report.messages,
              (Strings{"Text exceeds memo capacity",
                       dump + " is the dump in the vertex view; Load Vertex file (Ctrl+L) opens dumps"}));
    EXPECT_EQ(Lines(log.Text()), (Strings{std::string(test::kStamp) + " Opening code file ", "    " + large}));
}

// A dialog starts where the user last chose a file in this run: the open
// dialog where a dump was loaded from, both code dialogs where code was
// saved or opened.
TEST_F(OpenCodeTest, DialogsStartWhereTheUserLastChoseAFile)
{
    test::TempDir ships, scripts;
    const std::string dump = ships.File("ship.atg");
    test::WriteFile(dump, "dump");
    openDialog.answers = {dump};
    ASSERT_TRUE(Run(LoadVertexFile));
    EXPECT_EQ(openDialog.initialDir, ships.Path());
    EXPECT_EQ(saveDialog.initialDir, "");
    saveDialog.answers = {scripts.File("ship.c")};
    ASSERT_TRUE(Run(SaveCode));
    EXPECT_EQ(saveDialog.initialDir, scripts.Path());
    EXPECT_EQ(openCodeDialog.initialDir, scripts.Path());
    EXPECT_EQ(openDialog.initialDir, ships.Path());
}

// The files last loaded, opened or saved, newest first, eight at most, kept
// in a section of their own; one that is gone is taken off the list.
TEST_F(OpenCodeTest, RecentFilesAreKeptInTheSettingsNewestFirst)
{
    std::vector<std::string> dumps;
    for (int i = 0; i < 9; ++i) {
        dumps.push_back(dir.File("ship" + std::to_string(i) + ".atg"));
        test::WriteFile(dumps.back(), "dump");
        LoadVertexFile(ws, dumps.back());
    }
    const std::string code = dir.File("ship.c");
    saveDialog.answers = {code};
    ASSERT_TRUE(Run(SaveCode));
    LoadVertexFile(ws, dumps[5]);  // again: to the front, not twice
    const std::vector<RecentFile> expected = {{RecentFile::Kind::Dump, dumps[5]}, {RecentFile::Kind::Code, code},
                                              {RecentFile::Kind::Dump, dumps[8]}, {RecentFile::Kind::Dump, dumps[7]},
                                              {RecentFile::Kind::Dump, dumps[6]}, {RecentFile::Kind::Dump, dumps[4]},
                                              {RecentFile::Kind::Dump, dumps[3]}, {RecentFile::Kind::Dump, dumps[2]}};
    EXPECT_EQ(ws.recentFiles, expected);
    EXPECT_EQ(ReadRecentFiles(ws.configPath), expected);
    EXPECT_EQ(ReadIniString(ws.configPath, "Recent", "File2", ""), "code:" + code);

    log.Clear();
    ASSERT_TRUE(OpenRecentFile(ws, expected[1]));
    EXPECT_EQ(Lines(log.Text()), (Strings{std::string(test::kStamp) + " Opening code file ", "    " + code}));
    ASSERT_TRUE(QFile::remove(QString::fromStdString(dumps[7])));
    EXPECT_FALSE(OpenRecentFile(ws, expected[3]));
    EXPECT_EQ(ReadRecentFiles(ws.configPath).size(), 7u);
    EXPECT_EQ(ReadIniString(ws.configPath, "Recent", "File8", "<none>"), "");
    EXPECT_TRUE(report.messages.empty());
}

}  // namespace
}  // namespace orvinel
