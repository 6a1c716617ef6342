#include "app/ActivityLog.h"
#include "editor/ScintillaTextView.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QTest>

namespace orvinel {
namespace {

using namespace std::chrono_literals;

// After start-up every change of the log view reaches the log file.
class ActivityLogTest : public ::testing::Test, protected test::BasicWorkspaceFixture<ScintillaTextView> {
protected:
    ActivityLogTest()
    {
        ws.logPath = dir.File("orvinel.log");
        log.Add("start-up");
        WriteStartupBlock(ws);
        ConnectLogFile(ws);
    }
    void Type(const char* keys)
    {
        log.Widget()->show();
        log.Widget()->setFocus();
        QTest::keyClicks(log.Widget(), keys);
    }
    test::TempDir dir;
};

TEST_F(ActivityLogTest, EveryAddAndEveryKeystrokeAppendsTheLastLine)
{
    log.Add("added");
    log.Add("");
    Type("abc");
    EXPECT_EQ(test::ReadFile(ws.logPath), "start-up\r\nadded\r\n\r\na\r\nab\r\nabc\r\n");
    EXPECT_TRUE(report.messages.empty());
}

// A log file that cannot take a line is told once, not at every line; the
// view goes on alone, and the file, tried again after a while, gets the
// lines it missed first.
TEST_F(ActivityLogTest, AFileThatCannotBeWrittenIsToldOnceAndGetsTheLinesItMissedLater)
{
    ConnectLogFile(ws, 300ms);
    const std::string good = ws.logPath;
    ws.logPath = dir.Path();  // a folder: every append fails
    log.Add("one");
    log.Add("two");
    EXPECT_EQ(log.Count(), 3);  // the lines stay in the view
    ASSERT_EQ(report.messages.size(), 1u);
    EXPECT_NE(report.messages[0].find(dir.Path()), std::string::npos);
    ws.logPath = good;
    log.Add("three");
    EXPECT_EQ(test::ReadFile(good), "start-up\r\n") << "not tried again at once";
    QTest::qWait(400);
    log.Add("four");
    EXPECT_EQ(test::ReadFile(good), "start-up\r\none\r\ntwo\r\nthree\r\nfour\r\n");
    EXPECT_EQ(report.messages.size(), 1u);
}

TEST_F(ActivityLogTest, EmptiedLogViewAppendsAnEmptyLine)
{
    log.Widget()->show();
    log.Widget()->setFocus();
    log.Select(0, log.Length());
    QTest::keyClick(log.Widget(), Qt::Key_Delete);
    EXPECT_EQ(log.Count(), 0);
    EXPECT_EQ(test::ReadFile(ws.logPath), "start-up\r\n\r\n");
    EXPECT_TRUE(report.messages.empty());
}

}  // namespace
}  // namespace orvinel
