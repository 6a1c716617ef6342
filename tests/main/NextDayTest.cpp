#include "MainWindowFixture.h"

#include "util/TextSearch.h"

#include <QFile>
#include <QLineEdit>
#include <QMenu>

#include <cctype>
#include <sstream>

namespace orvinel {
namespace {

// The work of another day: saved code opened again, the dump re-exported,
// the window found the way it was left.
class NextDayTest : public GoldenCodeTest {
protected:
    // Ctrl+L of the golden dump with one locator more, which the code in the
    // view was not made from.
    void LoadDumpWithOneLocatorMore()
    {
        const std::string other = ships.File("ship2.atg");
        std::string dump = test::ReadFile(atg);
        dump.replace(
            dump.find("END OF DUMP"), 0,
            "LOCATOR ADDED TO HIERARCHY:\r\n  name: walk_new\r\n  parent: deck\r\n  position:\r\n  1, 2, 3\r\n");
        test::WriteFile(other, dump);
        openDialog->answers = {other};
        Press(Qt::CTRL | Qt::Key_L);
    }
};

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
    LoadDumpWithOneLocatorMore();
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

// What would cost work is said in the status bar: a dump that a NUL byte
// cuts short, as it comes in; an Update with no locators to update from,
// which leaves the code as it is.
TEST_F(NextDayTest, ACutDumpAndAnUpdateWithoutLocatorsAreToldInTheStatusBar)
{
    using namespace std::string_literals;
    StartWithCode();
    const std::string cut = ships.File("cut.atg");
    test::WriteFile(cut, "LOCATOR ADDED TO HIERARCHY:\r\n\r\n\r\n\r\n1,2,3\r\n\0LOCATOR ADDED TO HIERARCHY:\r\n"s);
    openDialog->answers = {cut};
    Press(Qt::CTRL | Qt::Key_L);
    EXPECT_EQ(StatusText(), "cut.atg: a NUL byte on line 6 ends the text; what follows it is not loaded");

    const std::string empty = ships.File("empty.atg");
    test::WriteFile(empty, "");
    openDialog->answers = {empty};
    Press(Qt::CTRL | Qt::Key_L);
    Press(Qt::CTRL | Qt::SHIFT | Qt::Key_G);
    EXPECT_EQ(StatusText(), "The code view cannot be updated (the dump has no locators, so every assignment would go); "
                            "it is left as it is.");
    EXPECT_EQ(workspace().codeView.Text(), golden);
    EXPECT_TRUE(report->messages.empty());
}

// Whether doc names keys as a key of its own: "F6" in "F6, Shift+F6" but
// not in "Shift+F6" alone.
bool Tells(const std::string& doc, const std::string& keys)
{
    for (std::size_t at = doc.find(keys); at != std::string::npos; at = doc.find(keys, at + 1)) {
        const auto outside = [](char c) { return !std::isalnum(static_cast<unsigned char>(c)) && c != '+'; };
        const std::size_t end = at + keys.size();
        if ((at == 0 || outside(doc[at - 1])) && (end == doc.size() || outside(doc[end])))
            return true;
    }
    return false;
}

// Every key of every command is in the Help and in the README's key tables,
// and the Help's semicolon recipe changes nothing the second time.
TEST_F(NextDayTest, TheHelpAndTheReadmeTellEveryKeyAndTheSemicolonRecipeRunsOnce)
{
    StartWithCode();
    Press(Qt::CTRL | Qt::Key_K);  // the map's keys too
    const std::string help = test::ReadFile(ORVINEL_TEST_DATA "../../data/orvinel.txt");
    std::string tables;
    std::istringstream readme(test::ReadFile(ORVINEL_TEST_DATA "../../README.md"));
    for (std::string line; std::getline(readme, line);)
        if (line.starts_with('|'))
            tables += line + '\n';
    QList<QAction*> actions = form->findChildren<QAction*>();
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window != form.get())
            actions += window->findChildren<QAction*>();
    int keys = 0;
    for (const QAction* action : actions)
        for (const QKeySequence& shortcut : action->shortcuts()) {
            std::string text = shortcut.toString(QKeySequence::PortableText).toStdString();
            if (text == "Esc")
                text = "Escape";
            EXPECT_TRUE(Tells(help, text)) << action->objectName().toStdString() << ": " << text;
            EXPECT_TRUE(Tells(tables, text)) << action->objectName().toStdString() << ": " << text;
            ++keys;
        }
    EXPECT_GT(keys, 25);

    const std::size_t recipe = help.find("A ';' after every declaration and assignment");
    ASSERT_NE(recipe, std::string::npos);
    const auto field = [&](const std::string& name) {
        const std::size_t from = help.find(name, recipe) + name.size();
        return help.substr(from, help.find('\n', from) - from);
    };
    const std::string find = field("find      "), replace = field("replace   ");
    std::string unescaped = tables;  // a table cell writes | as \|
    for (std::size_t at; (at = unescaped.find("\\|")) != std::string::npos;)
        unescaped.erase(at, 1);
    EXPECT_NE(unescaped.find(find), std::string::npos) << "README gives another recipe";
    const TextSearch search(find, {.regularExpression = true});
    const ReplacedText once = search.ReplaceAll(golden, replace);
    EXPECT_EQ(once.count, 4u + 12u);  // the declarations and the assignments
    EXPECT_NE(once.text.find("float Gunboatx_walk_verts[12];\r\n"), std::string::npos);
    EXPECT_NE(once.text.find("\tGunboatx_walk_verts[11] = ;\r\n"), std::string::npos);
    EXPECT_EQ(search.ReplaceAll(once.text, replace).text, once.text);
    EXPECT_EQ(search.Count(once.text), 0u);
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
    LoadDumpWithOneLocatorMore();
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
