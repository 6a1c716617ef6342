#include "app/RecoveryKeeper.h"

#include "app/Commands.h"
#include "util/Files.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QLockFile>
#include <QTest>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

namespace orvinel {
namespace {

using namespace std::chrono_literals;
using test::Lines;
using Strings = std::vector<std::string>;

const QDateTime kNow(QDate(2026, 12, 15), QTime(16, 10, 5));

// A workspace in memory whose code view feeds a keeper with short delays,
// in a program folder of the test's own.
class RecoveryKeeperTest : public ::testing::Test, protected test::WorkspaceFixture {
protected:
    std::unique_ptr<RecoveryKeeper> Keeper(RecoveryTiming timing = {30ms, 300ms})
    {
        auto keeper = std::make_unique<RecoveryKeeper>(ws, stem, [] { return kNow; }, timing);
        code.SetOnChange([k = keeper.get()] { k->CodeChanged(); });
        return keeper;
    }
    static std::optional<RecoveryCopy> CopyIn(const std::string& file)
    {
        auto bytes = ReadFileBytes(file);
        return bytes ? ParseRecoveryCopy(std::move(*bytes)) : std::nullopt;
    }
    // Waits until the copy numbered number holds the code view's text, whole.
    bool Written(int number) const
    {
        const std::string file = stem + "-" + std::to_string(number);
        return QTest::qWaitFor(
            [&] {
                const auto copy = CopyIn(file);
                return copy && copy->state == RecoveryCopy::State::Whole && copy->code == code.Text();
            },
            5000);
    }
    // A copy left by a window that ended, written at the given time.
    std::string LeftCopy(int number, const std::string& text, QDateTime written)
    {
        const std::string file = stem + "-" + std::to_string(number);
        EXPECT_TRUE(WriteRecoveryCopy(file, {written, "", text + ".c"}, text, nullptr));
        return file;
    }
    Strings LogLines() const { return Lines(log.Text()); }

    test::TempDir dir;
    const std::string stem = dir.File("orvinel.recovery");
};

TEST_F(RecoveryKeeperTest, AChangeIsCopiedWhenTheUserPausesWithWhatIsRecorded)
{
    auto keeper = Keeper();
    ws.loadedDump = Workspace::LoadedDump{"/ships/ship.atg", 0};
    ws.codeDocument.ProposeName("ship.c");
    code.Add("int a;");
    EXPECT_FALSE(PathExists(stem + "-1")) << "nothing is written on the typing path";
    EXPECT_FALSE(PathExists(stem + "-1.lock")) << "no copy is claimed on the typing path";
    ASSERT_TRUE(Written(1));
    const auto copy = CopyIn(stem + "-1");
    ASSERT_TRUE(copy.has_value());
    EXPECT_EQ(copy->code, "int a;\r\n");
    EXPECT_EQ(copy->state, RecoveryCopy::State::Whole);
    EXPECT_EQ(copy->record.written, kNow);
    EXPECT_EQ(copy->record.dumpName, "/ships/ship.atg");
    EXPECT_EQ(copy->record.proposedName, "ship.c");
    EXPECT_EQ(log.Text(), "");
}

TEST_F(RecoveryKeeperTest, TypingWithoutAPauseIsCopiedOnceTheFirstChangeIsOld)
{
    auto keeper = Keeper({200ms, 400ms});
    QElapsedTimer typing;
    typing.start();
    while (!PathExists(stem + "-1") && typing.elapsed() < 3000) {
        code.Add("x");
        QTest::qWait(20);
    }
    EXPECT_LT(typing.elapsed(), 1500) << "the copy waited for a pause that never came";
}

TEST_F(RecoveryKeeperTest, SaveRemovesTheCopyAndExitWritesOnlyAChangeStillWaiting)
{
    auto keeper = Keeper();
    code.Add("first");
    ASSERT_TRUE(Written(1));
    saveDialog.answers = {dir.File("walk.c")};
    ws.configPath = dir.File("orvinel.ini");
    SaveCode(ws);
    EXPECT_FALSE(PathExists(stem + "-1"));
    keeper->Flush();
    EXPECT_FALSE(PathExists(stem + "-1")) << "saved code needs no copy at exit";

    // A change the timer has not copied yet is written at exit, at once.
    keeper.reset();
    keeper = Keeper({60s, 60s});
    code.Add("second");
    keeper->Flush();
    ASSERT_TRUE(CopyIn(stem + "-1").has_value());
    EXPECT_EQ(CopyIn(stem + "-1")->code, "first\r\nsecond\r\n");
}

TEST_F(RecoveryKeeperTest, OnlyCopiesOfEndedWindowsAreOfferedNewestFirstAndNeverOverwritten)
{
    LeftCopy(7, "older", kNow.addDays(-1));
    test::WriteFile(stem + "-9", "not a copy");
    test::WriteFile(stem + "-1.tmp", "not a copy's name");
    auto live = Keeper();
    code.Add("live");
    ASSERT_TRUE(Written(1));  // the first free number
    auto ended = std::make_unique<RecoveryKeeper>(ws, stem, [] { return kNow; }, RecoveryTiming{30ms, 300ms});
    code.SetOnChange([&] { ended->CodeChanged(); });
    code.Add("ended");
    ASSERT_TRUE(Written(2));
    ended.reset();  // its window ends; the copy stays

    RecoveryKeeper next(ws, stem, [] { return kNow; }, {30ms, 300ms});
    code.SetOnChange([&] { next.CodeChanged(); });
    log.Clear();
    next.OfferLeftCopies();
    EXPECT_EQ(LogLines(), Strings({"       Warning: " + stem + "-9 holds no copy of unsaved code that can be read; it "
                                   "is left as it is"}));
    ASSERT_NE(next.Offer(), nullptr);
    EXPECT_EQ(next.Offer()->code, "live\r\nended\r\n");

    // The offered copies keep their bytes while the new run writes its own.
    const std::string offeredBytes = test::ReadFile(stem + "-2");
    code.Add("new work");
    ASSERT_TRUE(Written(3));
    EXPECT_EQ(test::ReadFile(stem + "-2"), offeredBytes);

    next.DiscardOffer();
    EXPECT_FALSE(PathExists(stem + "-2"));
    ASSERT_NE(next.Offer(), nullptr);
    EXPECT_EQ(next.Offer()->code, "older");
    next.DiscardOffer();
    EXPECT_EQ(next.Offer(), nullptr);
    EXPECT_EQ(test::ReadFile(stem + "-9"), "not a copy");
    EXPECT_TRUE(PathExists(stem + "-1")) << "the live window's copy is its own";
}

// A process that takes a copy's lock and is killed leaves the lock file
// behind, naming a process that no longer runs.
TEST_F(RecoveryKeeperTest, TheLockOfAKilledWindowIsTakenOver)
{
    const std::string copy = LeftCopy(4, "killed", kNow);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        QLockFile lock(QString::fromStdString(copy + ".lock"));
        ::_exit(lock.tryLock(0) ? 0 : 1);  // no unlock: ended as by SIGKILL
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_TRUE(PathExists(copy + ".lock"));

    auto keeper = Keeper();
    keeper->OfferLeftCopies();
    ASSERT_NE(keeper->Offer(), nullptr);
    EXPECT_EQ(keeper->Offer()->code, "killed");
}

TEST_F(RecoveryKeeperTest, RestoreAndDiscardAreLoggedAndTheRestoredCopyGoesOnceKeptAgain)
{
    const std::string whole = LeftCopy(1, "whole", kNow);
    const std::string cutCopy = LeftCopy(2, "cut code", kNow.addSecs(-60));
    test::WriteFile(cutCopy, test::ReadFile(cutCopy).substr(0, test::ReadFile(cutCopy).size() - 4));
    LeftCopy(3, "third", kNow.addSecs(-120));
    auto keeper = Keeper({200ms, 400ms});
    keeper->OfferLeftCopies();
    code.Add("before");

    RestoreUnsavedCode(ws, *keeper);
    EXPECT_EQ(code.Text(), "whole");
    EXPECT_EQ(saveDialog.fileName, "whole.c");
    EXPECT_EQ(ws.codeDocument.ProposedName(), "whole.c");
    EXPECT_EQ(LogLines(), Strings({std::string(test::kStamp) + " Restored unsaved code", "    whole.c"}));
    EXPECT_TRUE(PathExists(whole)) << "removed before a copy of the view holds its code";
    ASSERT_TRUE(Written(4));  // 1 to 3 are the copies offered
    EXPECT_EQ(CopyIn(stem + "-4")->code, "whole");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !PathExists(whole); }, 5000)) << "removed once kept again";

    log.Clear();
    RestoreUnsavedCode(ws, *keeper);
    EXPECT_EQ(code.Text(), "cut ");
    EXPECT_EQ(LogLines(), Strings({std::string(test::kStamp) + " Restored unsaved code", "    cut code.c",
                                   "       Warning: the restored code is incomplete: only 4 of 8 bytes were kept"}));

    log.Clear();
    DiscardUnsavedCode(ws, *keeper);
    EXPECT_EQ(LogLines(), Strings({std::string(test::kStamp) + " Discarded unsaved code"}));
    EXPECT_FALSE(PathExists(stem + "-3"));
    EXPECT_EQ(keeper->Offer(), nullptr);
    DiscardUnsavedCode(ws, *keeper);  // nothing offered: nothing happens
    EXPECT_EQ(LogLines().size(), 1u);
}

TEST_F(RecoveryKeeperTest, AFolderThatTakesNoFileIsToldOnceAndTheWorkGoesOn)
{
    auto keeper = Keeper();
    test::ReadOnlyFolder readOnly(dir.Path());
    if (!readOnly.Works())
        GTEST_SKIP() << "no way to keep files out of a folder here";
    for (const char* line : {"a", "b"}) {
        code.Add(line);
        QTest::qWait(300);
    }
    keeper->Flush();
    ASSERT_EQ(LogLines().size(), 1u);
    EXPECT_TRUE(LogLines()[0].starts_with("       Warning: unsaved code cannot be kept beside the program: "))
        << LogLines()[0];
    EXPECT_TRUE(report.messages.empty());
    EXPECT_EQ(code.Text(), "a\r\nb\r\n");
}

TEST_F(RecoveryKeeperTest, AFailedWriteIsToldAndTriedAgainAtExit)
{
    auto keeper = Keeper();
    code.Add("written");
    ASSERT_TRUE(Written(1));
    code.Add("kept at last");
    {
        test::FileSizeLimit limit(10);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !log.Text().empty(); }, 5000));
    }
    EXPECT_EQ(LogLines(), Strings({"       Warning: unsaved code cannot be kept beside the program: File too large"}));
    EXPECT_EQ(CopyIn(stem + "-1")->code, "written\r\n") << "the failed write left the copy before it whole";
    keeper->Flush();
    EXPECT_EQ(CopyIn(stem + "-1")->code, "written\r\nkept at last\r\n") << "the change waited for the exit";
    EXPECT_EQ(LogLines().size(), 1u);
}

}  // namespace
}  // namespace orvinel
