#include "app/RecoveryKeeper.h"

#include "app/Commands.h"
#include "util/Error.h"
#include "util/Files.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QLockFile>
#include <QTest>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>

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
    // What the next start offers, sorted, each copy read and then discarded.
    Strings OfferedAtNextStart()
    {
        RecoveryKeeper next(ws, stem, [] { return kNow; }, {30ms, 300ms});
        next.OfferLeftCopies();
        Strings codes;
        for (; next.Offer(); next.DiscardOffer())
            codes.push_back(next.Offer()->code);
        std::sort(codes.begin(), codes.end());
        return codes;
    }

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

// A large code's copy is written whole once; after each later pause only
// what changed since is appended, until the edits pass an eighth of the code
// or the proposed name changes: then a whole copy again. Every state of the
// file reads back as the code view held it.
TEST_F(RecoveryKeeperTest, ALargeCodesCopyIsFollowedByItsEditsWhileTheyStaySmall)
{
    auto keeper = Keeper({60s, 60s, 1000});
    const std::string file = stem + "-1";
    // The copy's file once written now: whole, or with edits after the code.
    enum Form { Whole, Edited };
    const auto copyNow = [&] {
        keeper->WriteNow();
        keeper->Flush();
        const auto copy = CopyIn(file);
        EXPECT_TRUE(copy && copy->state == RecoveryCopy::State::Whole && copy->code == code.Text());
        return test::ReadFile(file).find("Edit: ") == std::string::npos ? Whole : Edited;
    };
    code.Add(std::string(500, 'x'));
    EXPECT_EQ(copyNow(), Whole);
    code.Add("int small;");
    EXPECT_EQ(copyNow(), Whole) << "a code below the size is copied whole";
    code.Add(std::string(40000, 'y'));
    EXPECT_EQ(copyNow(), Whole);
    const std::size_t whole = test::ReadFile(file).size();
    code.Add("int typed;");
    EXPECT_EQ(copyNow(), Edited);
    const std::size_t edited = test::ReadFile(file).size();
    EXPECT_LT(edited, whole + 100) << "a typed line costs its own bytes";
    code.Add("int more;");
    EXPECT_EQ(copyNow(), Edited);
    EXPECT_LT(test::ReadFile(file).size(), edited + 100);
    code.Add(std::string(5100, 'z'));
    EXPECT_EQ(copyNow(), Whole) << "edits past an eighth of the code";
    code.Add("x");
    EXPECT_EQ(copyNow(), Edited);
    ws.codeDocument.ProposeName("other.c");
    code.Add("x");
    EXPECT_EQ(copyNow(), Whole) << "a new proposed name";
    EXPECT_EQ(CopyIn(file)->record.proposedName, "other.c");
    RemoveFile(file);
    code.Add("x");
    EXPECT_EQ(copyNow(), Whole) << "a copy gone meanwhile";
    EXPECT_EQ(LogLines(), Strings{});
    keeper.reset();
    EXPECT_EQ(OfferedAtNextStart(), Strings{code.Text()});
}

// Copies are offered newest first by when they were last written: a copy's
// last edit counts, not the time of the whole copy before it.
TEST_F(RecoveryKeeperTest, ACopyIsOfferedByTheTimeOfItsLastEdit)
{
    const std::string edited = LeftCopy(1, "edited later", kNow.addSecs(-60));
    ASSERT_TRUE(AppendRecoveryEdit(edited, test::ReadFile(edited).size(), RecoveryEdit(kNow.addSecs(60), 0, 0, "// "),
                                   nullptr));
    LeftCopy(2, "written between", kNow);
    auto keeper = Keeper();
    keeper->OfferLeftCopies();
    ASSERT_TRUE(keeper->Offer());
    EXPECT_EQ(keeper->Offer()->code, "// edited later");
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

// Restore replaces the view's code, and Undo takes the Restore back: the
// code on either side of it is offered at the next start, whenever the
// window's copy was last written.
TEST_F(RecoveryKeeperTest, RestoreAndUndoPastItDropNoWork)
{
    const struct {
        const char* what;
        const char* typed;  // before the Restore; nothing: the view is empty
        bool pauseBeforeRestore;
        bool pauseAfterRestore;
        bool undo;
        Strings offered;
    } cases[] = {
        {"typed work replaced", "// AAA", false, false, false, {"// AAA\r\n", "restored"}},
        {"typed work replaced once copied", "// AAA", true, true, false, {"// AAA\r\n", "restored"}},
        {"undone at once", nullptr, false, false, true, {"restored"}},
        {"undone once copied", nullptr, false, true, true, {"restored"}},
        {"typed work back by Undo", "// AAA", true, true, true, {"// AAA\r\n", "restored"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        code.SetOnChange({});
        code.Clear();
        ws.codeDocument.Saved();
        LeftCopy(1, "restored", kNow);
        auto keeper = Keeper();
        keeper->OfferLeftCopies();
        if (c.typed)
            code.Add(c.typed);
        if (c.pauseBeforeRestore) {
            ASSERT_TRUE(Written(2));
        }
        const std::string before = code.Text();
        RestoreUnsavedCode(ws, *keeper);
        ASSERT_EQ(code.Text(), "restored");
        if (c.pauseAfterRestore) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return !PathExists(stem + "-1"); }, 5000)) << "kept again";
        }
        if (c.undo) {
            code.Undo();
            ASSERT_EQ(code.Text(), before);
            QTest::qWait(100);
        }
        keeper->Flush();
        keeper.reset();
        Strings offered = OfferedAtNextStart();
        offered.erase(std::unique(offered.begin(), offered.end()), offered.end());
        EXPECT_EQ(offered, c.offered);
        for (const std::string& name : FolderEntriesStartingWith(dir.Path(), "orvinel.recovery-"))
            RemoveFile(dir.File(name));
    }
}

// Restore, Undo past it, Redo, then Save: the copy kept for the restored
// code holds what is saved now, and nothing is offered at the next start.
TEST_F(RecoveryKeeperTest, SavingTheCodeOfACopyKeptPastARestoreRemovesTheCopy)
{
    LeftCopy(1, "restored", kNow);
    auto keeper = Keeper({60s, 60s});
    keeper->OfferLeftCopies();
    RestoreUnsavedCode(ws, *keeper);
    code.Undo();
    code.Redo();
    ASSERT_EQ(code.Text(), "restored");
    saveDialog.answers = {dir.File("saved.c")};
    ASSERT_TRUE(RunReported(report, [&] { SaveCode(ws); }));
    keeper.reset();
    EXPECT_EQ(OfferedAtNextStart(), Strings{});
}

// Whether Undo went back past a Restore is told by the code's history, not by
// its bytes: a file opened over the restored code may hold the very code the
// Restore replaced, and the code typed after the Restore, given back by
// Undo, is then still the restored code's, which its save makes redundant.
TEST_F(RecoveryKeeperTest, CodeThatARestoreReplacedBroughtBackByOpeningAFileDoesNotUndoTheRestore)
{
    test::WriteFile(dir.File("work.c"), "");
    LeftCopy(1, "restored", kNow);
    auto keeper = Keeper({60s, 60s});
    keeper->OfferLeftCopies();
    RestoreUnsavedCode(ws, *keeper);
    code.ReplaceAll("*restored");
    ASSERT_TRUE(RunReported(report, [&] { OpenCodeFile(ws, dir.File("work.c")); }));
    ASSERT_EQ(code.Text(), "");
    code.Undo();
    ASSERT_EQ(code.Text(), "*restored");
    saveDialog.answers = {dir.File("saved.c")};
    ASSERT_TRUE(RunReported(report, [&] { SaveCode(ws); }));
    keeper.reset();
    EXPECT_EQ(OfferedAtNextStart(), Strings{});
}

TEST_F(RecoveryKeeperTest, RestoreIsRefusedWhenTheCodeItWouldReplaceCannotBeKept)
{
    LeftCopy(1, "restored", kNow);
    auto keeper = Keeper({60s, 60s});
    keeper->OfferLeftCopies();
    code.Add("typed");
    test::ReadOnlyFolder readOnly(dir.Path());
    if (!readOnly.Works())
        GTEST_SKIP() << "no way to keep files out of a folder here";
    try {
        RestoreUnsavedCode(ws, *keeper);
        ADD_FAILURE() << "restored over code that is kept nowhere";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), "The code view holds code that is not saved, and no copy of it can be kept "
                                         "beside the program: Restore would replace it. Save it first (Ctrl+S).");
    }
    EXPECT_EQ(code.Text(), "typed\r\n");
    ASSERT_NE(keeper->Offer(), nullptr);
    EXPECT_EQ(keeper->Offer()->code, "restored");
}

// A lock that no live process can be read to hold is stale, whatever stands
// under its name; one that is no regular file of a lock's size is never
// opened, as a pipe nobody writes or an endless device would hang the start.
TEST_F(RecoveryKeeperTest, ACopyWhoseLockNoLiveProcessHoldsIsOffered)
{
    const std::string lock = stem + "-1.lock";
    const auto old = [&] {
        std::filesystem::last_write_time(lock, std::filesystem::file_time_type::clock::now() - 1min);
    };
    const struct {
        const char* what;
        std::function<void()> make;
    } cases[] = {
        {"empty", [&] { test::WriteFile(lock, ""), old(); }},
        {"garbage", [&] { test::WriteFile(lock, "no process\nat all\n"), old(); }},
        {"larger than a lock", [&] { test::WriteFile(lock, std::string(100000, '7')), old(); }},
        {"a pipe", [&] { ASSERT_EQ(::mkfifo(lock.c_str(), 0600), 0); }},
        {"a link to /dev/zero", [&] { std::filesystem::create_symlink("/dev/zero", lock); }},
        {"a dangling link", [&] { std::filesystem::create_symlink(dir.File("nowhere"), lock); }},
        {"a folder", [&] { std::filesystem::create_directory(lock); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LeftCopy(1, "left", kNow);
        c.make();
        auto keeper = Keeper();
        keeper->OfferLeftCopies();
        ASSERT_NE(keeper->Offer(), nullptr);
        EXPECT_EQ(keeper->Offer()->code, "left");
        // The window's own copy goes to a number whose lock it holds.
        code.Add(c.what);
        EXPECT_TRUE(Written(2));
        keeper.reset();
        std::filesystem::remove_all(lock);
        for (const std::string& name : FolderEntriesStartingWith(dir.Path(), "orvinel.recovery-"))
            RemoveFile(dir.File(name));
    }

    // Nor does such a lock without its copy hold up the window's own copy.
    ASSERT_EQ(::mkfifo(lock.c_str(), 0600), 0);
    auto keeper = Keeper();
    keeper->OfferLeftCopies();
    EXPECT_EQ(keeper->Offer(), nullptr);
    code.Add("own");
    EXPECT_TRUE(Written(2));
}

TEST_F(RecoveryKeeperTest, TypingOnIsCopiedNoLaterThanTheLongestWait)
{
    auto keeper = Keeper({1000ms, 300ms});
    QElapsedTimer typing;
    typing.start();
    while (!PathExists(stem + "-1") && typing.elapsed() < 3000) {
        code.Add("x");
        QTest::qWait(20);
    }
    EXPECT_LT(typing.elapsed(), 900) << "the copy waited past the longest wait";
    // The typing goes on: the next copy comes as soon.
    const std::string first = test::ReadFile(stem + "-1");
    typing.restart();
    while (test::ReadFile(stem + "-1") == first && typing.elapsed() < 3000) {
        code.Add("y");
        QTest::qWait(20);
    }
    EXPECT_LT(typing.elapsed(), 900) << "the second copy waited past the longest wait";
}

TEST_F(RecoveryKeeperTest, ACopyLargerThanTheCodeViewTakesIsOfferedAsTooLargeAndKeptAsItIs)
{
    code.SetCapacity(1000);
    const std::string large = LeftCopy(1, std::string(1001, 'L'), kNow);
    LeftCopy(2, std::string(1000, 'F'), kNow.addSecs(-60));
    auto keeper = Keeper();
    keeper->OfferLeftCopies();
    ASSERT_NE(keeper->Offer(), nullptr);
    EXPECT_EQ(keeper->Offer()->state, RecoveryCopy::State::TooLarge);
    EXPECT_EQ(keeper->Offer()->code, "") << "its code is not read";
    EXPECT_EQ(RecoveryCopyFault(*keeper->Offer()),
              "too large: " + std::to_string(test::ReadFile(large).size()) + " bytes, more than the code view takes");
    code.Add("mine");
    EXPECT_THROW(RestoreUnsavedCode(ws, *keeper), Error);
    EXPECT_EQ(code.Text(), "mine\r\n");
    EXPECT_EQ(keeper->Offer()->state, RecoveryCopy::State::TooLarge) << "still offered";
    EXPECT_TRUE(PathExists(large));

    keeper->DiscardOffer();
    ASSERT_NE(keeper->Offer(), nullptr);
    EXPECT_EQ(keeper->Offer()->state, RecoveryCopy::State::Whole) << "a copy of the capacity fits";
    RestoreUnsavedCode(ws, *keeper);
    EXPECT_EQ(code.Text(), std::string(1000, 'F'));
}

// A name that the file routines cannot carry byte for byte would reach the
// save dialog as another name, with U+FFFD in place of its bytes.
TEST_F(RecoveryKeeperTest, ARestoredNameThatIsNoValidUtf8IsNotProposed)
{
    ASSERT_TRUE(WriteRecoveryCopy(stem + "-1", {kNow, "/ships/sh\xffip.atg", "sh\xffip.c"}, "code", nullptr));
    auto keeper = Keeper();
    keeper->OfferLeftCopies();
    saveDialog.fileName = "before.c";
    RestoreUnsavedCode(ws, *keeper);
    EXPECT_EQ(code.Text(), "code");
    EXPECT_EQ(ws.codeDocument.ProposedName(), "");
    EXPECT_EQ(saveDialog.fileName, "");
    EXPECT_EQ(DumpOfCode(ws), "");
    EXPECT_EQ(LogLines(), Strings({std::string(test::kStamp) + " Restored unsaved code", "    sh\xffip.c",
                                   "       Warning: the restored code's name is not proposed for saving: file name "
                                   "is not valid UTF-8",
                                   "       Warning: the restored code's dump is not named: file name is not valid "
                                   "UTF-8"}));
}

// A copy discarded is moved aside, so that Undo discard can bring it back,
// until the next Discard or the next start.
TEST_F(RecoveryKeeperTest, DiscardMovesTheCopyAsideUntilTheNextDiscardOrStart)
{
    const std::string newer = LeftCopy(1, "newer", kNow);
    const std::string older = LeftCopy(2, "older", kNow.addDays(-1));
    auto keeper = Keeper();
    keeper->OfferLeftCopies();
    EXPECT_EQ(keeper->OfferCount(), 2);
    EXPECT_FALSE(keeper->CanUndoDiscard());

    DiscardUnsavedCode(ws, *keeper);
    EXPECT_FALSE(PathExists(newer));
    EXPECT_EQ(ParseRecoveryCopy(test::ReadFile(newer + ".discarded"))->code, "newer");
    EXPECT_EQ(keeper->OfferCount(), 1);
    ASSERT_TRUE(keeper->CanUndoDiscard());

    log.Clear();
    UndoDiscardUnsavedCode(ws, *keeper);
    EXPECT_EQ(LogLines(), Strings({std::string(test::kStamp) + " Discard of unsaved code undone"}));
    EXPECT_FALSE(PathExists(newer + ".discarded"));
    ASSERT_NE(keeper->Offer(), nullptr);
    EXPECT_EQ(keeper->Offer()->code, "newer") << "offered first again";
    EXPECT_EQ(keeper->OfferCount(), 2);
    EXPECT_FALSE(keeper->CanUndoDiscard());

    keeper->DiscardOffer();
    keeper->DiscardOffer();
    EXPECT_FALSE(PathExists(newer + ".discarded")) << "gone with the next Discard";
    EXPECT_TRUE(PathExists(older + ".discarded"));
    EXPECT_EQ(keeper->Offer(), nullptr);
    code.Add("own");
    ASSERT_TRUE(Written(1)) << "a number free again";
    EXPECT_TRUE(PathExists(older + ".discarded")) << "its number stays taken while it may come back";

    // A window that has ended can bring none back: the next start clears them.
    keeper.reset();
    EXPECT_EQ(OfferedAtNextStart(), Strings({"own\r\n"}));
    EXPECT_FALSE(PathExists(older + ".discarded"));
}

}  // namespace
}  // namespace orvinel
