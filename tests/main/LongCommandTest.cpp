#include "MainWindowFixture.h"

#include "LongCommandProgress.h"
#include "ui/HeldInput.h"

#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <QVBoxLayout>

namespace orvinel {

namespace {
// A dump of n locators, a few bytes over 100 each: 30,000 of them are
// three pieces of a file read and a few of the scan's steps.
std::string DumpOf(int locators)
{
    std::string dump;
    for (int i = 0; i < locators; ++i)
        dump += "LOCATOR ADDED TO HIERARCHY: walk_" + std::to_string(i) + "\r\n\r\n\r\n\r\n" + std::to_string(i) +
                ".25, -1.5, " + std::to_string(i % 97) + ".125\r\n";
    return dump;
}
}  // namespace

// Long commands show their progress from the first piece of their work, so
// that what a user does meanwhile happens inside them.
class LongCommandTest : public GoldenCodeTest {
protected:
    void SetUp() override
    {
        progressDelay = std::chrono::milliseconds(0);
        test::WriteFile(big, DumpOf(30000));
    }
    // Runs what the user does at the first moment the window paints while
    // the command of `key` runs.
    void PressWhileItRuns(QKeyCombination key, const std::function<void()>& meanwhile)
    {
        bool ran = false;
        QTimer::singleShot(0, form.get(), [&] {
            ran = true;
            meanwhile();
        });
        Press(key);
        ASSERT_TRUE(ran);
    }

    const std::string big = ships.File("big.atg");
};

TEST_F(LongCommandTest, KeysGivenWhileALoadRunsWaitForItAndThenRunInTurn)
{
    Start();
    openDialog->answers = {big};
    FocusOn(View("logView"));
    QString shown;
    PressWhileItRuns(Qt::CTRL | Qt::Key_L, [&] {
        shown = StatusText();
        // The vertex view keeps its text until the whole file is in.
        EXPECT_EQ(workspace().vertexView.Length(), 0u);
        Press(Qt::CTRL | Qt::Key_G);
        Type("x");
        EXPECT_EQ(workspace().codeView.Length(), 0u) << "Generate ran inside the Load";
    });
    EXPECT_TRUE(shown.startsWith("Loading big.atg... ")) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith("% (Escape stops)")) << shown.toStdString();
    EXPECT_EQ(workspace().vertexView.Text(), test::ReadFile(big));
    // Ctrl+G and the key typed after it come in turn: the code of the dump
    // just loaded, then the key in the code view, where Generate put the
    // focus.
    QTRY_VERIFY(workspace().codeView.Length() > 0);
    QTRY_COMPARE(workspace().codeView.Text().front(), 'x');
    EXPECT_EQ(workspace().codeView.Text().substr(1, 27), "int   Gunboatx_walk_count\r\n");
    EXPECT_NE(workspace().codeView.Text().find("Gunboatx_walk_verts[89997] = 29999.25\r\n"), std::string::npos);
    const std::string log = workspace().logView.Text();
    EXPECT_LT(log.find("Loading vertex file"), log.find("Generating code file now"));
    EXPECT_TRUE(report->messages.empty());
}

// An error met after a command has shown its progress is reported with the
// user's input flowing again: the report (a message box) takes the keys.
TEST_F(LongCommandTest, AnErrorReportAfterTheProgressTakesTheKeys)
{
    Start();
    openDialog->answers = {big};
    FocusOn(View("logView"));
    Press(Qt::CTRL | Qt::Key_L);
    FocusOn(View("codeView"));
    Type("no walk code");
    bool keyTaken = false;
    report->whileShown = [&] {
        Type("!");
        keyTaken = workspace().codeView.Text() == "no walk code!";
    };
    Press(Qt::CTRL | Qt::SHIFT | Qt::Key_G);
    ASSERT_EQ(report->messages.size(), 1u);
    EXPECT_TRUE(keyTaken);
}

// Escape stops a long Load, Open code file, Generate or Update before it
// changes anything: both views, their histories and the code's state stay.
TEST_F(LongCommandTest, EscapeStopsALongCommandLeavingTheViewsAsTheyWere)
{
    StartWithCode();
    const std::string bigCode = ships.File("big.c");
    test::WriteFile(bigCode, golden + DumpOf(30000));
    struct Case {
        QKeyCombination key;
        const char* said;
    };
    const Case cases[] = {
        {Qt::CTRL | Qt::Key_L, "Loading big.atg stopped; the views are as they were."},
        {Qt::CTRL | Qt::Key_O, "Opening big.c stopped; the views are as they were."},
        {Qt::CTRL | Qt::Key_G, "Generating code stopped; the views are as they were."},
        {Qt::CTRL | Qt::SHIFT | Qt::Key_G, "Updating code stopped; the views are as they were."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        openDialog->answers = {big};
        openCodeDialog->answers = {bigCode};
        const std::string vertices = workspace().vertexView.Text();
        const std::string code = workspace().codeView.Text();
        const bool canUndo = Editor("codeView").CanUndo();
        const auto origin = workspace().codeDocument.CodeOrigin();
        PressWhileItRuns(c.key, [&] { Press(Qt::Key_Escape); });
        EXPECT_EQ(StatusText().toStdString(), c.said);
        EXPECT_EQ(workspace().vertexView.Text(), vertices);
        EXPECT_EQ(workspace().codeView.Text(), code);
        EXPECT_EQ(Editor("codeView").CanUndo(), canUndo);
        EXPECT_EQ(workspace().codeDocument.CodeOrigin().has_value(), origin.has_value());
        EXPECT_TRUE(report->messages.empty());
        // The Escape was spent on the stop: nothing waits to be given on.
        QApplication::processEvents();
        EXPECT_EQ(workspace().codeView.Text(), code);
    }
    // The log has each command's first line, as a failed command has.
    const std::string log = workspace().logView.Text();
    EXPECT_NE(log.find(" Loading vertex file \r\n    " + big), std::string::npos);
    EXPECT_NE(log.find(" Opening code file \r\n    " + bigCode), std::string::npos);
}

// A dialog that comes up while input is held takes its keys: an error's
// report met by a command's own work, or by a timer's while it runs.
TEST(HeldInputTest, ADialogThatComesUpWhileACommandRunsIsAnswered)
{
    QLabel hint;
    LongCommandProgress progress(hint, std::chrono::milliseconds(0));
    const LongCommandProgress::Run running(progress);
    progress.Tell("Updating code", 1, 2, true);
    QMessageBox box(QMessageBox::Critical, "orvinel", "refused", QMessageBox::Ok);
    QTimer::singleShot(100, &box, [&] { QTest::keyClick(box.windowHandle(), Qt::Key_Return); });
    QTimer::singleShot(3000, &box, [&] { box.hide(); });  // nobody could answer it
    EXPECT_EQ(box.exec(), QMessageBox::Ok);
}

// A dialog opened by a key given on takes the keys held after it, as it
// would have from the system's queue.
TEST(HeldInputTest, ADialogOpenedByAKeyGivenOnTakesTheKeysHeldAfterIt)
{
    struct Opener : QWidget {
        QString typed;
        QString afterwards;
        void keyPressEvent(QKeyEvent* e) override
        {
            if (e->key() != Qt::Key_O) {
                afterwards += e->text();
                return;
            }
            QDialog dialog(this);
            auto* field = new QLineEdit(&dialog);
            (new QVBoxLayout(&dialog))->addWidget(field);
            QTimer::singleShot(300, &dialog, [&] {
                QTest::keyClick(dialog.windowHandle(), Qt::Key_Y);
                QTimer::singleShot(300, &dialog, [&] { dialog.hide(); });
            });
            dialog.exec();
            typed = field->text();
        }
    } opener;
    opener.setFocusPolicy(Qt::StrongFocus);
    opener.show();
    opener.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&opener));
    opener.setFocus();
    HeldInput input;
    input.Hold();
    QTest::keyClick(opener.windowHandle(), Qt::Key_O);
    QTest::keyClick(opener.windowHandle(), Qt::Key_X);
    input.Release();
    QTRY_VERIFY_WITH_TIMEOUT(!opener.typed.isNull() || !opener.afterwards.isEmpty(), 3000);
    EXPECT_EQ(opener.typed, "xy");
    EXPECT_EQ(opener.afterwards, "");
}

}  // namespace orvinel
