#include "MainWindowFixture.h"

#include <QFile>
#include <QLineEdit>
#include <QMenu>

namespace orvinel {
namespace {

// The work of another day: saved code opened again, the dump re-exported,
// the window found the way it was left.
class NextDayTest : public GoldenCodeTest {};

// Ctrl+O brings saved code into the code view and shows it; one Ctrl+Z
// brings back what the view held before, and Save proposes the file opened.
TEST_F(NextDayTest, OpenCodeFileShowsTheCodeAndOneUndoBringsBackTheViewBefore)
{
    StartWithCode();
    const std::string file = ships.File("frigate.c");
    test::WriteFile(file, "void Frigate_walk_init()\n{\n}\n");
    openCodeDialog->answers = {file};
    FocusOn(View("logView"));
    Press(Qt::CTRL | Qt::Key_O);
    EXPECT_EQ(form->activePageIndex(), MainWindow::kFilesPage);
    EXPECT_EQ(QApplication::focusWidget(), View("codeView"));
    EXPECT_EQ(workspace().codeView.Text(), "void Frigate_walk_init()\r\n{\r\n}\r\n");
    EXPECT_EQ(saveDialog->fileName, "frigate.c");
    Press(Qt::CTRL | Qt::Key_Z);
    EXPECT_EQ(workspace().codeView.Text(), golden);
    EXPECT_TRUE(report->messages.empty());
}

// The two views share the files page equally after every change of the
// window's width, maximise and restore included.
TEST_F(NextDayTest, TheViewsShareThePageAfterMaximiseAndRestore)
{
    Start();
    form->showPage(MainWindow::kFilesPage);
    const auto shared = [&] {
        const int page = Part("filesPage")->width();
        return View("vertexView")->width() == (page - 8) / 2 && View("codeView")->width() == page - 8 - (page - 8) / 2;
    };
    const auto widths = [&] {
        return std::to_string(View("vertexView")->width()) + " + " + std::to_string(View("codeView")->width()) +
               " of " + std::to_string(Part("filesPage")->width());
    };
    form->showMaximized();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->isMaximized(); }));
    QTest::qWait(200);
    EXPECT_TRUE(shared()) << widths();
    form->showNormal();
    QTest::qWait(200);
    EXPECT_TRUE(shared()) << widths();
}

// Ctrl+J takes a line number for the view last worked in; Enter puts the
// caret on that line, Escape closes the bar, and the keys go back.
TEST_F(NextDayTest, GoToLineTakesANumberForTheViewLastWorkedIn)
{
    StartWithCode();
    Press(Qt::CTRL | Qt::Key_J);
    auto* field = Part<QLineEdit>("goToLineField");
    ASSERT_EQ(QApplication::focusWidget(), field);
    EXPECT_EQ(Part<QLabel>("goToLineRange")->text(), "of 21");
    field->selectAll();
    QTest::keyClicks(field, "12");
    Press(Qt::Key_Return);
    EXPECT_FALSE(Part("goToLineBar")->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), View("codeView"));
    EXPECT_EQ(Editor("codeView").CaretLine(), 11);
    Press(Qt::CTRL | Qt::Key_F);  // Escape belongs to the bar that has the keys
    FocusOn(View("codeView"));
    Press(Qt::CTRL | Qt::Key_J);
    Press(Qt::Key_Escape);
    EXPECT_FALSE(Part("goToLineBar")->isVisible());
    EXPECT_TRUE(Part("findBar")->isVisible());
    EXPECT_EQ(Editor("codeView").CaretLine(), 11);
}

// The File menu lists the files last loaded, opened or saved, newest first,
// by number; one that is gone is said so and taken off the list.
TEST_F(NextDayTest, TheFileMenuListsTheRecentFilesByNumber)
{
    StartWithCode();
    saveDialog->answers = {ships.File("gunboat.c")};
    Press(Qt::CTRL | Qt::Key_S);
    Type("edited");
    auto* menu = Part<QMenu>("fileMenu");
    const auto entries = [&] {
        menu->popup(form->mapToGlobal(QPoint(0, 0)));
        QStringList texts;
        for (int i = 1; auto* entry = menu->findChild<QAction*>(QStringLiteral("recentFile%1").arg(i)); ++i)
            texts << entry->text();
        menu->close();
        return texts;
    };
    EXPECT_EQ(entries(), (QStringList{"&1 " + QString::fromStdString(ships.File("gunboat.c")),
                                      "&2 " + QString::fromStdString(atg)}));
    menu->findChild<QAction*>("recentFile1")->trigger();
    EXPECT_EQ(workspace().codeView.Text(), golden);
    EXPECT_EQ(QApplication::focusWidget(), View("codeView"));

    ASSERT_TRUE(QFile::remove(QString::fromStdString(atg)));
    entries();
    menu->findChild<QAction*>("recentFile2")->trigger();
    EXPECT_EQ(StatusText(), QString::fromStdString(atg) + " is no longer there; it is taken off the list");
    EXPECT_EQ(entries().size(), 1);
    EXPECT_TRUE(report->messages.empty());
}

// The dump re-exported on disk while the window holds it: a strip above the
// vertex view says so and offers to reload it and update the code, keeping
// the hand work; nothing is reloaded without the user's word.
TEST_F(NextDayTest, ADumpChangedOnDiskIsToldAndReloadedAndUpdatedOnTheUsersWord)
{
    StartWithCode();
    auto* strip = Part<QWidget>("dumpChanged");
    EXPECT_FALSE(strip->isVisible());
    FocusOn(View("codeView"));
    Press(Qt::CTRL | Qt::Key_End);
    Type("// by hand");
    std::string dump = test::ReadFile(atg);
    dump.replace(dump.find("12.500000"), 9, "13.75");
    test::WriteFile(atg, dump);
    ASSERT_TRUE(QTest::qWaitFor([&] { return strip->isVisible(); }, 5000));
    EXPECT_EQ(Part<QLabel>("dumpChangedText")->text(),
              "gunboat.atg changed on disk since it was loaded into the vertex view.");
    EXPECT_NE(workspace().vertexView.Text(), test::ReadFile(atg)) << "nothing is reloaded unasked";

    QTest::mouseClick(Part<QWidget>("reloadDumpButton"), Qt::LeftButton);
    EXPECT_FALSE(strip->isVisible());
    EXPECT_EQ(workspace().vertexView.Text(), NormalizeLineBreaks(test::ReadFile(atg)));
    std::string expected = golden + "// by hand";
    expected.replace(expected.find("12.500000"), 9, "13.75");
    EXPECT_EQ(workspace().codeView.Text(), expected);
    EXPECT_EQ(QApplication::focusWidget(), View("codeView"));

    test::WriteFile(atg, test::ReadFile(ORVINEL_TEST_DATA "gunboat.atg"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return strip->isVisible(); }, 5000));
    QTest::mouseClick(Part<QWidget>("ignoreDumpChangeButton"), Qt::LeftButton);
    EXPECT_FALSE(strip->isVisible());
    EXPECT_EQ(workspace().codeView.Text(), expected);
    EXPECT_TRUE(report->messages.empty());
}

// Undo and Redo of Update or Generate bring back the code of another dump:
// the stale-code strip and the locator count say what the code in the view
// was made from.
TEST_F(NextDayTest, AfterUndoAndRedoTheStripAndTheCountTellTheTruth)
{
    StartWithCode();
    const std::string other = ships.File("ship2.atg");
    std::string dump = test::ReadFile(atg);
    dump.replace(dump.find("END OF DUMP"), 0,
                 "LOCATOR ADDED TO HIERARCHY:\r\n  name: walk_new\r\n  parent: deck\r\n  position:\r\n  1, 2, 3\r\n");
    test::WriteFile(other, dump);
    openDialog->answers = {other};
    Press(Qt::CTRL | Qt::Key_L);
    auto* notice = Part<QLabel>("staleCodeNotice");
    const QString stale = notice->text();
    ASSERT_TRUE(notice->isVisible());
    const auto count = [&] { return Part<QLabel>("documentPanel")->text().section("    ", 1, 1); };
    EXPECT_EQ(count(), "4 locators, 1 suspect (F8)");

    for (const auto command : {Qt::CTRL | Qt::SHIFT | Qt::Key_G, Qt::CTRL | Qt::Key_G}) {
        Press(command);
        EXPECT_FALSE(notice->isVisible());
        EXPECT_EQ(count(), "5 locators, 1 suspect (F8)");
        Press(Qt::CTRL | Qt::Key_Z);
        EXPECT_TRUE(notice->isVisible());
        EXPECT_EQ(notice->text(), stale);
        EXPECT_EQ(count(), "4 locators, 1 suspect (F8)");
        Press(Qt::CTRL | Qt::Key_Y);
        EXPECT_FALSE(notice->isVisible());
        EXPECT_EQ(count(), "5 locators, 1 suspect (F8)");
        Press(Qt::CTRL | Qt::Key_Z);
    }
    EXPECT_TRUE(report->messages.empty());
}

// An Update that changes no byte still makes the code the vertex view's.
// Undo back past it, to code typed before it, brings the strip back: that
// code was made from the vertex view as it was.
TEST_F(NextDayTest, UndoPastAnUpdateThatChangedNothingBringsTheStripBack)
{
    StartWithCode();
    ScintillaTextView& code = Editor("codeView");
    FocusOn(View("codeView"));
    code.Select(code.Length(), code.Length());
    Type("x");
    code.Select(0, 0);
    Type("y");
    openDialog->answers = {atg};
    Press(Qt::CTRL | Qt::Key_L);
    auto* notice = Part<QLabel>("staleCodeNotice");
    ASSERT_TRUE(notice->isVisible());
    const QString stale = notice->text();
    const std::string typed = code.Text();
    Press(Qt::CTRL | Qt::SHIFT | Qt::Key_G);
    ASSERT_EQ(code.Text(), typed);
    EXPECT_FALSE(notice->isVisible());
    Press(Qt::CTRL | Qt::Key_Z);
    EXPECT_EQ(code.Text(), golden + "x");
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->text(), stale);
    EXPECT_TRUE(report->messages.empty());
}

// Many edits after an Update leave what Undo must find of the code before
// it: undone back past them and the Update, the strip says so again.
TEST_F(NextDayTest, ManyEditsAfterAnUpdateKeepTheStripOfTheCodeBeforeIt)
{
    StartWithCode();
    const std::string other = ships.File("ship2.atg");
    std::string dump = test::ReadFile(atg);
    dump.replace(dump.find("END OF DUMP"), 0,
                 "LOCATOR ADDED TO HIERARCHY:\r\n  name: walk_new\r\n  parent: deck\r\n  position:\r\n  1, 2, 3\r\n");
    test::WriteFile(other, dump);
    openDialog->answers = {other};
    Press(Qt::CTRL | Qt::Key_L);
    auto* notice = Part<QLabel>("staleCodeNotice");
    const QString stale = notice->text();
    Press(Qt::CTRL | Qt::SHIFT | Qt::Key_G);
    ASSERT_FALSE(notice->isVisible());
    ScintillaTextView& code = Editor("codeView");
    FocusOn(View("codeView"));
    constexpr int kEdits = 70;  // each a step of its own
    for (int n = 0; n < kEdits; ++n) {
        code.Select(0, 0);
        Type("a");
    }
    for (int n = 0; n < kEdits; ++n)
        Press(Qt::CTRL | Qt::Key_Z);
    EXPECT_FALSE(notice->isVisible());
    Press(Qt::CTRL | Qt::Key_Z);
    EXPECT_EQ(code.Text(), golden);
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->text(), stale);
}

}  // namespace
}  // namespace orvinel
