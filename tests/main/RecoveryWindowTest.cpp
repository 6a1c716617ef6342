/*
 * Tests how the main window keeps unsaved code in "orvinel.recovery-N" copy files in the program
 * folder, and how the next window offers, shows, restores and discards those copies. RecoveryTest
 * shortens the copy timing and supplies helpers. Restart closes the window as a user would and
 * starts a new one in the same folder. LeftCopy plants copies as an earlier run would leave them,
 * and OfferedCodes works through the recovery bar until it hides. KilledWindowTest starts the
 * recovery child as a real process, ends it by SIGKILL, SIGTERM or SIGHUP, and then starts a
 * window here to see what is offered. Within a test, the files in programDir are the only state
 * carried from one Start to the next.
 */
#include "MainWindowFixture.h"
#include "RecoveryBar.h"
#include "util/Files.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>

#include <algorithm>
#include <optional>

#include <signal.h>

namespace orvinel {
namespace {

using namespace std::chrono_literals;

// A fixed written time keeps the bar's date text the same on every run; older copies are derived
// from it with addDays.
const QDateTime kWritten(QDate(2026, 12, 15), QTime(16, 10, 30));

// The window with short copy delays; Restart ends it as Exit does and
// starts the next one from the same program folder.
class RecoveryTest : public MainWindowTest {
protected:
    // The fields are quiet and longest, as StartChild passes them to the child. Copies therefore
    // appear well within CopyWritten's 5 s wait and the 300 ms pauses the tests use.
    RecoveryTest() { recoveryTiming = {50ms, 500ms}; }

    void Restart()
    {
        // Alt+F4 ends the window through its own close path, which the copy logic sees as a normal
        // end. The ASSERT catches a close that was refused.
        Press(Qt::ALT | Qt::Key_F4);
        ASSERT_FALSE(form->isVisible());
        // Destroying the old window before Start means the new one finds only what the old one
        // left on disk.
        form.reset();
        Start();
    }
    // Types lines into the code view, Enter between them.
    void TypeIntoCode(const QStringList& lines)
    {
        // Page 1 is the page with the code view, as the restore test's activePageIndex check also
        // shows. The lines are sent to the focused widget and Return goes through Press, so no
        // Return comes before the first line of a call.
        form->showPage(1);
        FocusOn(View("codeView"));
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i > 0)
                Press(Qt::Key_Return);
            QTest::keyClicks(QApplication::focusWidget(), lines[i]);
        }
    }
    // The copies in the program folder, without their lock files.
    std::vector<std::string> Copies() const
    {
        std::vector<std::string> copies = FolderEntriesStartingWith(programDir.Path(), "orvinel.recovery-");
        // Lock files share the prefix but hold no code; dropping them leaves one entry per copy.
        std::erase_if(copies, [](const std::string& name) { return name.ends_with(".lock"); });
        return copies;
    }
    bool CopyWritten() const
    {
        // Returns as soon as any copy exists, or false after 5 s.
        return QTest::qWaitFor([&] { return !Copies().empty(); }, 5000);
    }
    // The proposed name yields both names the bar shows. For example, "ship" records
    // "/ships/ship.atg" and "ship.c", and the bar shows "ship.c (from ship.atg, ...)".
    std::string LeftCopy(int number, const std::string& code, const std::string& proposed, QDateTime written)
    {
        const std::string file = programDir.File("orvinel.recovery-" + std::to_string(number));
        EXPECT_TRUE(WriteRecoveryCopy(file, {written, "/ships/" + proposed + ".atg", proposed + ".c"}, code, nullptr));
        return file;
    }
    RecoveryBar* Bar() const { return Part<RecoveryBar>("recoveryBar"); }
    // The code of each copy offered, looked at through Show and then
    // discarded, sorted.
    Strings OfferedCodes()
    {
        Strings codes;
        // Each Discard removes the copy on show and moves the bar to the next one, so the loop
        // ends when the last copy is gone and the bar hides.
        while (Bar()->isVisible()) {
            Click("recoveryShowButton");
            codes.push_back(Part<UnsavedCodeWindow>("unsavedCodeWindow")->View().Text());
            Click("recoveryDiscardButton");
        }
        // Sorting makes the comparison independent of the order the copies are offered in.
        std::sort(codes.begin(), codes.end());
        return codes;
    }
    void RemoveCopies() const
    {
        // Unlike Copies, this also removes the lock files, so the next Start finds an empty
        // folder.
        for (const std::string& name : FolderEntriesStartingWith(programDir.Path(), "orvinel.recovery-"))
            RemoveFile(programDir.File(name));
    }
    void Click(const char* button) { QTest::mouseClick(Part<QPushButton>(button), Qt::LeftButton); }
    Strings LastLogLines(std::size_t n) const
    {
        const Strings lines = Lines(workspace().logView.Text());
        // min keeps the start inside the log. With n = 2 and a single line, the result is that one
        // line.
        return Strings(lines.end() - static_cast<std::ptrdiff_t>(std::min(n, lines.size())), lines.end());
    }
};

TEST_F(RecoveryTest, CodeLeftAtExitIsOfferedAndRestoredByteForByteAsOneStep)
{
    test::WriteFile(programDir.File("gunboat.atg"), test::ReadFile(std::string(ORVINEL_TEST_DATA) + "gunboat.atg"));
    Start();
    openDialog->answers = {programDir.File("gunboat.atg")};
    form->loadVertexFile();
    TypeIntoCode({"int a;", "\tfloat b = 1.5; // hand work"});
    const std::string typed = workspace().codeView.Text();
    // Enter in the code view writes "\r\n", and the copy must bring back these exact bytes.
    ASSERT_EQ(typed, "int a;\r\n\tfloat b = 1.5; // hand work");
    EXPECT_FALSE(Bar()->isVisible());

    Restart();
    EXPECT_EQ(form->activePageIndex(), 0);
    ASSERT_TRUE(Bar()->isVisible()) << "on the first page shown";
    EXPECT_TRUE(Bar()->Text().startsWith("Code not saved when Orvinel last ended: gunboat.c (from gunboat.atg, "))
        << Bar()->Text().toStdString();
    EXPECT_EQ(workspace().codeView.Text(), "");
    // The offer appears only in the bar; start-up adds nothing to the log.
    EXPECT_EQ(Lines(workspace().logView.Text()).back(), "") << "start-up's report ends as it always did";

    Click("recoveryRestoreButton");
    EXPECT_EQ(workspace().codeView.Text(), typed);
    EXPECT_EQ(form->activePageIndex(), 1);
    EXPECT_EQ(QApplication::focusWidget(), View("codeView"));
    EXPECT_FALSE(Bar()->isVisible());
    EXPECT_EQ(saveDialog->fileName, "gunboat.c");
    EXPECT_EQ(LastLogLines(2), Strings({std::string(test::kStamp) + " Restored unsaved code", "    gunboat.c"}));
    EXPECT_TRUE(report->messages.empty());
    // The restored code was made from a dump the vertex view does not hold;
    // Undo and Redo bring back what the strip said of each code.
    QLabel* notice = Part<QLabel>("staleCodeNotice");
    EXPECT_TRUE(notice->isVisible());
    // One Ctrl+Z empties the view, which shows that Restore is a single undo step. The strip
    // leaves with the restored code.
    Press(Qt::CTRL | Qt::Key_Z);
    EXPECT_EQ(workspace().codeView.Text(), "");
    EXPECT_FALSE(notice->isVisible());
    Press(Qt::CTRL | Qt::Key_Y);
    EXPECT_TRUE(notice->isVisible());
}

TEST_F(RecoveryTest, SavedCodeLeavesNothingToOffer)
{
    Start();
    TypeIntoCode({"int a;"});
    // Waiting for a copy first makes the later empty Copies() prove that Save removed it.
    ASSERT_TRUE(CopyWritten());
    saveDialog->answers = {programDir.File("walk.c")};
    Press(Qt::CTRL | Qt::Key_S);
    EXPECT_EQ(test::ReadFile(programDir.File("walk.c")), "int a;");
    EXPECT_EQ(Copies(), Strings());
    Restart();
    EXPECT_FALSE(Bar()->isVisible());
    // With no copy left, the restore command is disabled as well as the bar hidden.
    EXPECT_FALSE(form->findChild<QAction*>("restoreCodeAction")->isEnabled());
    EXPECT_EQ(Copies(), Strings());
}

TEST_F(RecoveryTest, AFolderThatTakesNoFileGivesOneWarningAndTypingGoesOn)
{
    Start();
    // The folder refuses new files, so every copy write fails.
    test::ReadOnlyFolder readOnly(programDir.Path());
    if (!readOnly.Works())
        GTEST_SKIP() << "no way to keep files out of a folder here";
    const std::size_t logLines = Lines(workspace().logView.Text()).size();
    TypeIntoCode({"int a;"});
    // Two bursts of typing, each followed by a wait longer than the 50 ms quiet time, make two
    // write attempts. Only one warning line may come of them.
    QTest::qWait(300);
    TypeIntoCode({"int b;"});
    QTest::qWait(300);
    const Strings lines = Lines(workspace().logView.Text());
    const Strings added(lines.begin() + static_cast<std::ptrdiff_t>(logLines), lines.end());
    ASSERT_EQ(added.size(), 1u);
    EXPECT_TRUE(added[0].starts_with("       Warning: unsaved code cannot be kept beside the program: ")) << added[0];
    // The code runs on as "int a;int b;" because TypeIntoCode sends no Return before the first
    // line of a call.
    EXPECT_EQ(workspace().codeView.Text(), "int a;int b;");
    EXPECT_TRUE(report->messages.empty());
    EXPECT_EQ(Copies(), Strings());
}

TEST_F(RecoveryTest, CopiesAreOfferedNewestFirstAndCanBeLookedAtThenDiscarded)
{
    const std::string older = LeftCopy(1, "older code\r\n", "older", kWritten.addDays(-2));
    // Copy 2 has the later written time and is offered first, so the offer order follows the
    // written time and not the number.
    const std::string newer = LeftCopy(2, "newer code\r\n", "ship", kWritten);
    Start();
    EXPECT_EQ(Bar()->Text(), "Code not saved when Orvinel last ended: ship.c (from ship.atg, 15 Dec 2026 16:10)");

    Click("recoveryShowButton");
    auto* look = Part<UnsavedCodeWindow>("unsavedCodeWindow");
    ASSERT_TRUE(look->isVisible());
    // The show window is not modal, and it leaves the code view untouched.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(look->View().Text(), "newer code\r\n");
    EXPECT_EQ(workspace().codeView.Text(), "");

    Click("recoveryDiscardButton");
    EXPECT_FALSE(PathExists(newer));
    EXPECT_EQ(LastLogLines(1), Strings({std::string(test::kStamp) + " Discarded unsaved code"}));
    EXPECT_EQ(Bar()->Text(), "Code not saved when Orvinel last ended: older.c (from older.atg, 13 Dec 2026 16:10)");
    // The open show window follows the bar to the next copy after a discard.
    EXPECT_EQ(look->View().Text(), "older code\r\n");

    // The menu action does what the Discard button does; the last discard closes both the bar and
    // the show window.
    form->findChild<QAction*>("discardCodeAction")->trigger();
    EXPECT_FALSE(PathExists(older));
    EXPECT_FALSE(Bar()->isVisible());
    EXPECT_FALSE(look->isVisible());
    EXPECT_EQ(workspace().codeView.Text(), "");
}

TEST_F(RecoveryTest, ACutCopyIsOfferedAsIncompleteAndRestoredWithAWarning)
{
    const std::string file = LeftCopy(1, "int a;\r\nint b;\r\n", "ship", kWritten);
    const std::string bytes = test::ReadFile(file);
    // The code is 16 bytes. Cutting 6 bytes from the end of the file leaves 10 of them, "int
    // a;\r\nin", so the code sits at the file's end.
    test::WriteFile(file, bytes.substr(0, bytes.size() - 6));
    Start();
    EXPECT_EQ(Bar()->Text(), "Code not saved when Orvinel last ended: ship.c (from ship.atg, 15 Dec 2026 16:10) - "
                             "incomplete: only 10 of 16 bytes were kept");
    form->findChild<QAction*>("restoreCodeAction")->trigger();
    EXPECT_EQ(workspace().codeView.Text(), "int a;\r\nin");
    EXPECT_EQ(LastLogLines(1),
              Strings({"       Warning: the restored code is incomplete: only 10 of 16 bytes were kept"}));
}

// Restore over typed work, and Undo right after a Restore, as the user's
// keys do them: at the next start the typed and the restored code are both
// offered, and nothing empty is.
TEST_F(RecoveryTest, RestoreAndUndoPastItKeepEveryCodeForTheNextStart)
{
    LeftCopy(1, "restored code\r\n", "ship", kWritten);
    Start();
    TypeIntoCode({"// AAA"});
    // Ctrl+Shift+R restores over the typed "// AAA". The next start must still offer that typed
    // code as a copy of its own.
    Press(Qt::CTRL | Qt::SHIFT | Qt::Key_R);
    ASSERT_EQ(workspace().codeView.Text(), "restored code\r\n");
    Restart();
    EXPECT_EQ(Bar()->CountText(), "1 of 2");
    EXPECT_EQ(OfferedCodes(), Strings({"// AAA", "restored code\r\n"}));
    form.reset();
    RemoveCopies();

    // The Undo comes both at once and after a pause long enough for a copy to be written. Either
    // way, only the restored code is offered, never the emptied view.
    for (const auto pause : {0ms, 300ms}) {
        SCOPED_TRACE(pause.count());
        LeftCopy(1, "restored code\r\n", "ship", kWritten);
        Start();
        Press(Qt::CTRL | Qt::SHIFT | Qt::Key_R);
        QTest::qWait(static_cast<int>(pause.count()));
        Press(Qt::CTRL | Qt::Key_Z);
        ASSERT_EQ(workspace().codeView.Text(), "");
        // Gives the short copy timing time to act on the emptied view before the window closes.
        QTest::qWait(300);
        Restart();
        EXPECT_EQ(OfferedCodes(), Strings({"restored code\r\n"}));
        form.reset();
        RemoveCopies();
    }
}

TEST_F(RecoveryTest, SeveralCopiesAreCountedAndADiscardCanBeUndoneWhileTheBarStands)
{
    const std::string newer = LeftCopy(1, "newer code\r\n", "ship", kWritten);
    LeftCopy(2, "older code\r\n", "older", kWritten.addDays(-2));
    LeftCopy(3, "oldest code\r\n", "oldest", kWritten.addDays(-3));
    Start();
    auto* undoDiscard = Part<QPushButton>("recoveryUndoDiscardButton");
    auto* undoDiscardAction = form->findChild<QAction*>("undoDiscardAction");
    EXPECT_EQ(Bar()->CountText(), "1 of 3");
    EXPECT_FALSE(undoDiscard->isVisible());
    // Undo Discard is hidden and disabled until something has been discarded.
    EXPECT_FALSE(undoDiscardAction->isEnabled());

    Click("recoveryDiscardButton");
    EXPECT_EQ(Bar()->Text(), "Code not saved when Orvinel last ended: older.c (from older.atg, 13 Dec 2026 16:10)");
    EXPECT_EQ(Bar()->CountText(), "1 of 2");
    EXPECT_FALSE(PathExists(newer));
    EXPECT_TRUE(undoDiscard->isVisible());
    EXPECT_TRUE(undoDiscardAction->isEnabled());

    // Undoing the discard puts the file back, and the count returns to three.
    Click("recoveryUndoDiscardButton");
    EXPECT_EQ(LastLogLines(1), Strings({std::string(test::kStamp) + " Discard of unsaved code undone"}));
    EXPECT_EQ(Bar()->Text(), "Code not saved when Orvinel last ended: ship.c (from ship.atg, 15 Dec 2026 16:10)");
    EXPECT_EQ(Bar()->CountText(), "1 of 3");
    EXPECT_TRUE(PathExists(newer));
    EXPECT_FALSE(undoDiscard->isVisible());

    Click("recoveryDiscardButton");
    Click("recoveryDiscardButton");
    // With a single copy waiting, the count text is empty.
    EXPECT_EQ(Bar()->CountText(), "") << "one copy waits";
    Click("recoveryUndoDiscardButton");
    EXPECT_EQ(Bar()->Text(), "Code not saved when Orvinel last ended: older.c (from older.atg, 13 Dec 2026 16:10)");
    // Only one discard is remembered; the earlier discarded copy stays gone.
    EXPECT_FALSE(PathExists(newer)) << "only the copy last discarded comes back";
    EXPECT_TRUE(report->messages.empty());
}

TEST_F(RecoveryTest, TheShowWindowOpensOverTheMainWindowAndEscapeClosesIt)
{
    LeftCopy(1, "left code\r\n", "ship", kWritten);
    Start();
    // Moving the window away from the screen corner makes the centre check depend on where the
    // main window is.
    form->move(700, 400);
    QApplication::processEvents();
    Click("recoveryShowButton");
    auto* look = Part<UnsavedCodeWindow>("unsavedCodeWindow");
    ASSERT_TRUE(look->isVisible());
    EXPECT_TRUE(form->frameGeometry().contains(look->frameGeometry().center()))
        << look->frameGeometry().center().x() << "," << look->frameGeometry().center().y();
    // The click leaves the main window active here; a user's goes to the look.
    look->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == look; }));
    Press(Qt::Key_Escape);
    EXPECT_FALSE(look->isVisible());
    // Escape closes only the show window; the copy is still offered.
    EXPECT_TRUE(Bar()->isVisible()) << "the offer stands";
}

TEST_F(RecoveryTest, ACopyTooLargeForTheCodeViewIsOfferedButNeitherShownNorRestored)
{
    // The copy is planted with empty code and then grown to one byte more than kMaxCapacity of
    // code. QFile::resize fills the added length with zero bytes.
    const std::string file = LeftCopy(1, "", "huge", kWritten);
    // More code than any view takes, a hole in the file.
    const std::size_t size = test::ReadFile(file).size() + TextView::kMaxCapacity + 1;
    ASSERT_TRUE(QFile::resize(QString::fromStdString(file), static_cast<qint64>(size)));
    Start();
    EXPECT_EQ(Bar()->Text(), QString::fromStdString("Code not saved when Orvinel last ended: huge.c (from huge.atg, 15 "
                                                    "Dec 2026 16:10) - too large: " +
                                                    std::to_string(size) + " bytes, more than the code view takes"));
    Click("recoveryShowButton");
    Click("recoveryRestoreButton");
    // Show and Restore each report the same message once, hence two entries.
    EXPECT_EQ(report->messages, Strings(2, "The unsaved code huge.c is too large for the code view; its copy is kept "
                                           "as it is"));
    EXPECT_EQ(workspace().codeView.Text(), "");
    EXPECT_TRUE(Bar()->isVisible());
    // The copy keeps its full size, so it is still there to be offered again.
    EXPECT_EQ(QFileInfo(QString::fromStdString(file)).size(), static_cast<qint64>(size));
}

// Restored code says it comes from its copy's dump; Undo takes it back to
// the empty view, of which nothing is said, and Redo says it again.
TEST_F(RecoveryTest, UndoAndRedoOfRestoreTakeTheStaleCodeStripAlong)
{
    LeftCopy(1, "int a;\r\n", "ship", kWritten);
    Start();
    form->findChild<QAction*>("restoreCodeAction")->trigger();
    auto* notice = Part<QLabel>("staleCodeNotice");
    ASSERT_TRUE(notice->isVisible());
    const QString restored = notice->text();
    // No dump was loaded, so the vertex view does not hold the dump the copy names, and the strip
    // says so.
    EXPECT_TRUE(restored.startsWith("Code from ship.atg; the vertex view holds text typed by hand"))
        << restored.toStdString();
    Press(Qt::CTRL | Qt::Key_Z);
    EXPECT_EQ(workspace().codeView.Text(), "");
    EXPECT_FALSE(notice->isVisible());
    Press(Qt::CTRL | Qt::Key_Y);
    EXPECT_EQ(workspace().codeView.Text(), "int a;\r\n");
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->text(), restored);
}

// Real processes, killed as a crash or a power cut would end them: what
// they typed survives in the copy written a second after the typing.
class KilledWindowTest : public RecoveryTest {
protected:
    // Replaces the short delays with a default-constructed timing, for the windows this fixture
    // starts itself.
    KilledWindowTest() { recoveryTiming = {}; }
    ~KilledWindowTest() override
    {
        // Every child is killed before any is waited for, so no child outlives the test, even
        // after a failed check.
        for (auto& child : children)
            child->kill();
        for (auto& child : children)
            child->waitForFinished();
    }

    // Given a timing, the child types on without a pause.
    QProcess& StartChild(const QString& text, std::optional<RecoveryTiming> timing = {})
    {
        // The unique_ptr keeps the returned reference valid when later children grow the vector.
        auto& child = *children.emplace_back(std::make_unique<QProcess>());
        // The child's StandardErrorReport output then appears in the test's own error output.
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The child's program file is in programDir, so its copies land where the test's window
        // will look for them.
        QStringList arguments = {QString::fromStdString(programDir.File("orvinel")), text};
        if (timing)
            arguments << QString::number(timing->quiet.count()) << QString::number(timing->longest.count());
        child.start(ORVINEL_RECOVERY_CHILD, arguments);
        // Waits up to 60 s for "typed" or for the child to end. If it has ended, the readLine
        // check below fails.
        EXPECT_TRUE(QTest::qWaitFor([&] { return child.canReadLine() || child.state() == QProcess::NotRunning; },
                                    60000));
        EXPECT_EQ(child.readLine(), "typed\n");
        return child;
    }
    static void Kill(QProcess& child)
    {
        child.kill();  // SIGKILL
        EXPECT_TRUE(child.waitForFinished());
        // SIGKILL gives the child no chance to handle it, so Qt reports a crash exit.
        EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
    }

    std::vector<std::unique_ptr<QProcess>> children;
};

TEST_F(KilledWindowTest, KilledTwoSecondsAfterTypingItsCodeIsRestoredByteForByte)
{
    test::WriteFile(programDir.File("orvinel.ini"), "[Main]\r\n");
    QProcess& child = StartChild("int a;\n\tfloat b = 1.5;");
    // Two seconds after the typing gives the child time to write its copy before it is killed.
    QTest::qWait(2000);
    Kill(child);
    Start();
    ASSERT_TRUE(Bar()->isVisible());
    Click("recoveryRestoreButton");
    // The "\n" that the child typed as Enter comes back as "\r\n".
    EXPECT_EQ(workspace().codeView.Text(), "int a;\r\n\tfloat b = 1.5;");
}

// Asked to end by the system (a shutdown sends SIGTERM, a logout SIGHUP)
// right after typing, before the pause after which a copy is written: the
// window closes as Exit closes it, the typing kept.
TEST_F(KilledWindowTest, EndedByTheSystemRightAfterTypingItsCodeIsKept)
{
    test::WriteFile(programDir.File("orvinel.ini"), "[Main]\r\n");
    for (const int signal : {SIGTERM, SIGHUP}) {
        QProcess& child = StartChild("typed just now");
        ::kill(static_cast<pid_t>(child.processId()), signal);
        ASSERT_TRUE(child.waitForFinished());
        // NormalExit shows that the child handled the signal and closed instead of being killed by
        // it.
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << signal;
        Start();
        ASSERT_TRUE(Bar()->isVisible()) << signal;
        Click("recoveryRestoreButton");
        EXPECT_EQ(workspace().codeView.Text(), "typed just now") << signal;
        // Destroying the window and removing copy 1 gives the next signal an empty folder.
        form.reset();
        RemoveFile(programDir.File("orvinel.recovery-1"));
    }
}

// Typing on without a pause: a copy is written once the first waiting
// change is the longest wait old, and the end asked by the system writes
// the typing since.
TEST_F(KilledWindowTest, TypingOnIsCopiedWithinTheLongestWaitAndAtTheEnd)
{
    test::WriteFile(programDir.File("orvinel.ini"), "[Main]\r\n");
    const std::string copy = programDir.File("orvinel.recovery-1");
    QElapsedTimer typing;
    // An "x" every 50 ms never leaves 4000 ms of quiet, so only the 1500 ms longest wait can
    // trigger a copy.
    QProcess& child = StartChild("typed on", RecoveryTiming{4000ms, 1500ms});
    typing.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return PathExists(copy); }, 10000));
    // The timer starts only after "typed" arrives, so 3500 ms leaves room over the 1500 ms wait.
    EXPECT_LT(typing.elapsed(), 3500) << "the copy waited past the longest wait";
    const auto first = ParseRecoveryCopy(test::ReadFile(copy));
    ASSERT_TRUE(first.has_value());
    QTest::qWait(500);
    ::kill(static_cast<pid_t>(child.processId()), SIGTERM);
    ASSERT_TRUE(child.waitForFinished());
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    const auto last = ParseRecoveryCopy(test::ReadFile(copy));
    ASSERT_TRUE(last.has_value());
    // At least one "x" came before the first copy, so that copy was written while typing went on.
    EXPECT_TRUE(first->code.starts_with("typed onx")) << first->code;
    EXPECT_TRUE(last->code.starts_with(first->code));
    // In the 500 ms before SIGTERM, about ten more "x" were typed at 50 ms each. The copy written
    // at the end must hold more than three of them.
    EXPECT_GT(last->code.size(), first->code.size() + 3) << "the typing since the copy";
}

TEST_F(KilledWindowTest, OfTwoWindowsFromOneFolderOnlyTheKilledOnesCodeIsOffered)
{
    test::WriteFile(programDir.File("orvinel.ini"), "[Main]\r\n");
    // The survivor starts first and keeps running, so its copy, the "orvinel.recovery-1" checked
    // below, belongs to a living window.
    StartChild("survivor");
    QProcess& killed = StartChild("killed");
    QTest::qWait(2000);
    Kill(killed);
    Start();
    ASSERT_TRUE(Bar()->isVisible());
    Click("recoveryShowButton");
    EXPECT_EQ(Part<UnsavedCodeWindow>("unsavedCodeWindow")->View().Text(), "killed");
    Click("recoveryDiscardButton");
    // After the killed child's copy is discarded nothing else is offered, although the survivor's
    // file remains on disk.
    EXPECT_FALSE(Bar()->isVisible()) << "the survivor's copy is its own";
    EXPECT_TRUE(PathExists(programDir.File("orvinel.recovery-1")));
}

}  // namespace
}  // namespace orvinel
