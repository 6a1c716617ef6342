#include "MainWindowFixture.h"

#include "editor/MatchMarks.h"  // the tests' own, beside the editor tests
#include "editor/ScintillaTextView.h"
#include "map/LocatorMap.h"
#include "walk/WalkCode.h"
#include "walk/WalkCodeBuild.h"
#include "walk/WalkCodeReader.h"
#include "map/LocatorMapWindow.h"
#include "settings/IniFile.h"

#include <QCheckBox>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>

namespace orvinel {
namespace {

std::size_t Occurrences(const std::string& text, const std::string& what)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != text.npos; at = text.find(what, at + what.size()))
        ++count;
    return count;
}

// The window with the golden dump loaded and its code generated, by keys.
class MainWindowEditingTest : public GoldenCodeTest {
protected:
};

// A Generate by mistake replaces the hand-written code as it should, and
// Undo brings it back exactly; Redo generates again.
TEST_F(MainWindowEditingTest, UndoAfterGenerateRestoresTheHandEditByteForByte)
{
    StartWithCode();
    FocusOn(View("codeView"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_End, Qt::ControlModifier);
    Type("Gunboatx_walk_count = 7");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    const std::string handWritten = workspace().codeView.Text();
    ASSERT_EQ(handWritten, golden + "Gunboatx_walk_count = 7\r\n");

    int changes = 0;
    workspace().codeView.SetOnChange([&] { ++changes; });
    Press(Qt::CTRL | Qt::Key_G);
    EXPECT_EQ(workspace().codeView.Text(), golden);
    EXPECT_EQ(Editor("codeView").CaretLine(), 0);  // the declarations are in view
    changes = 0;
    Press(Qt::CTRL | Qt::Key_Z);
    EXPECT_EQ(workspace().codeView.Text(), handWritten);
    EXPECT_EQ(changes, 1);
    // The caret is where the change began: on the hand-written line.
    EXPECT_EQ(Editor("codeView").CaretLine(), workspace().codeView.Count() - 1);
    Press(Qt::CTRL | Qt::Key_Y);
    EXPECT_EQ(workspace().codeView.Text(), golden);
    Press(Qt::CTRL | Qt::Key_Z);
    Press(Qt::CTRL | Qt::SHIFT | Qt::Key_Z);
    EXPECT_EQ(workspace().codeView.Text(), golden);
    EXPECT_EQ(changes, 4);
    EXPECT_TRUE(report->messages.empty());
}

// A load is shown from its first line; it is no undo step of its own (the
// memory a large dump's history would take), so Undo leaves the dump alone.
TEST_F(MainWindowEditingTest, ALoadedDumpIsShownFromItsFirstLineAndUndoLeavesIt)
{
    StartWithCode();
    EXPECT_EQ(Editor("vertexView").CaretLine(), 0);
    const std::string loaded = workspace().vertexView.Text();
    FocusOn(View("vertexView"));
    Press(Qt::CTRL | Qt::Key_Z);
    EXPECT_EQ(workspace().vertexView.Text(), loaded);
    Type("x");
    Press(Qt::CTRL | Qt::Key_Z);
    EXPECT_EQ(workspace().vertexView.Text(), loaded);
}

// Undo and Redo follow the view last worked in, greyed out when it has
// nothing to take back or do again.
TEST_F(MainWindowEditingTest, UndoAndRedoAreGreyedOutWhenThereIsNothingToDo)
{
    StartWithCode();
    QAction* undo = Part<QAction>("undoAction");
    QAction* redo = Part<QAction>("redoAction");
    const auto enabled = [&] { return std::pair(undo->isEnabled(), redo->isEnabled()); };
    FocusOn(View("vertexView"));
    EXPECT_EQ(enabled(), std::pair(false, false));  // a load is no undo step
    Type("x");
    EXPECT_EQ(enabled(), std::pair(true, false));
    Press(Qt::CTRL | Qt::Key_Z);
    EXPECT_EQ(enabled(), std::pair(false, true));
    FocusOn(View("codeView"));
    EXPECT_EQ(enabled(), std::pair(true, false));  // Generate is
    Press(Qt::CTRL | Qt::Key_Z);
    EXPECT_EQ(enabled(), std::pair(false, true));
    Press(Qt::CTRL | Qt::Key_Y);
    EXPECT_EQ(enabled(), std::pair(true, false));
    EXPECT_EQ(workspace().codeView.Text(), golden);
}

TEST_F(MainWindowEditingTest, CtrlZInTheLogTakesBackNoLogLine)
{
    StartWithCode();
    FocusOn(View("logView"));
    const std::string log = workspace().logView.Text();
    for (int i = 0; i < 3; ++i)
        Press(Qt::CTRL | Qt::Key_Z);
    EXPECT_EQ(workspace().logView.Text(), log);
    EXPECT_EQ(test::ReadFile(programDir.File("orvinel.log")), log);
}

// The rename every user of the generated code needs: Ctrl+H, the model's
// name, the ship's, Replace all; one undoable step, one change.
TEST_F(MainWindowEditingTest, ReplaceAllRenamesEveryGunboatxAndIsUndoneInOneStep)
{
    StartWithCode();
    FocusOn(View("codeView"));
    int changes = 0;
    workspace().codeView.SetOnChange([&] { ++changes; });
    ReplaceAllByTheBar("Gunboatx", "Frigate");

    const std::string& renamed = workspace().codeView.Text();
    EXPECT_EQ(Occurrences(renamed, "Gunboatx"), 0u);
    EXPECT_EQ(Occurrences(renamed, "Frigate"), Occurrences(golden, "Gunboatx"));
    EXPECT_EQ(Part<QLabel>("findMessage")->text(),
              QString("Replaced %1 matches").arg(Occurrences(golden, "Gunboatx")));
    EXPECT_EQ(changes, 1);

    FocusOn(View("codeView"));
    Press(Qt::CTRL | Qt::Key_Z);
    EXPECT_EQ(workspace().codeView.Text(), golden);
    EXPECT_EQ(changes, 2);
    EXPECT_TRUE(report->messages.empty());
}

// The road after a re-export: the code renamed and worked on by hand, the
// moved dump loaded, Ctrl+Shift+G; the work stays, the coordinates follow,
// and one Ctrl+Z takes the update back.
TEST_F(MainWindowEditingTest, UpdateCodeKeepsTheWorkAfterTheDumpChanged)
{
    StartWithCode();
    FocusOn(View("codeView"));
    ReplaceAllByTheBar("Gunboatx", "Frigate");
    FocusOn(View("codeView"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_End, Qt::ControlModifier);
    Type("// graph by hand");
    const std::string worked = workspace().codeView.Text();

    std::string moved = test::ReadFile(ORVINEL_TEST_DATA "gunboat.atg");
    moved.replace(moved.find("12.500000"), 9, "13.000000");
    moved += "LOCATOR ADDED TO HIERARCHY:\r\n\r\n\r\n\r\n1, 2, 3\r\n";
    test::WriteFile(atg, moved);
    openDialog->answers = {atg};
    Press(Qt::CTRL | Qt::Key_L);
    Press(Qt::CTRL | Qt::SHIFT | Qt::Key_G);

    MemoryTextView vertices, regenerated;
    vertices.LoadFromBytes(moved);
    regenerated.ReplaceLines(BuildWalkCode(vertices).pieces);
    std::string expected = regenerated.Text();
    for (std::size_t at = expected.find("Gunboatx"); at != std::string::npos; at = expected.find("Gunboatx", at))
        expected.replace(at, 8, "Frigate");
    EXPECT_EQ(workspace().codeView.Text(), expected + "// graph by hand");
    EXPECT_TRUE(report->messages.empty());

    FocusOn(View("codeView"));
    Press(Qt::CTRL | Qt::Key_Z);
    EXPECT_EQ(workspace().codeView.Text(), worked);
    Press(Qt::CTRL | Qt::Key_Y);
    EXPECT_EQ(workspace().codeView.Text(), expected + "// graph by hand");
}

// Undo and Redo of a Replace all show where it began to change the code,
// whichever part of the code was in view.
TEST_F(MainWindowEditingTest, UndoAndRedoOfReplaceAllShowWhereItBegan)
{
    StartWithCode();
    FocusOn(View("codeView"));
    Press(Qt::CTRL | Qt::Key_H);
    Type("3.250000");
    FocusOn(Part<QLineEdit>("replaceField"));
    Type("3.3");
    QTest::mouseClick(Part<QAbstractButton>("replaceAllButton"), Qt::LeftButton);
    const std::string renamed = workspace().codeView.Text();
    ASSERT_NE(renamed, golden);
    const int firstChanged = 8;  // the first line with 3.250000
    ASSERT_EQ(workspace().codeView.Line(firstChanged), "\tGunboatx_walk_verts[1] = 3.3");

    for (const QKeyCombination key : {Qt::CTRL | Qt::Key_Z, Qt::CTRL | Qt::Key_Y}) {
        FocusOn(View("codeView"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_End, Qt::ControlModifier);
        Press(key);
        EXPECT_EQ(workspace().codeView.Text(), key == (Qt::CTRL | Qt::Key_Z) ? golden : renamed);
        EXPECT_EQ(Editor("codeView").CaretLine(), firstChanged);
        const auto [from, to] = Editor("codeView").Selection();
        EXPECT_EQ(from, to);
    }
    EXPECT_TRUE(report->messages.empty());
}

TEST_F(MainWindowEditingTest, AnInvalidRegularExpressionChangesNothingAndSaysSoInTheBar)
{
    StartWithCode();
    FocusOn(View("codeView"));
    Press(Qt::CTRL | Qt::Key_H);
    Part<QCheckBox>("regularExpressionBox")->setChecked(true);
    Type("walk_(verts");
    FocusOn(Part<QLineEdit>("replaceField"));
    Type("x");
    QTest::mouseClick(Part<QAbstractButton>("replaceAllButton"), Qt::LeftButton);
    EXPECT_EQ(workspace().codeView.Text(), golden);
    EXPECT_TRUE(Part<QLabel>("findMessage")->text().startsWith("Invalid regular expression"));
    EXPECT_TRUE(report->messages.empty());

    Press(Qt::Key_Escape);
    EXPECT_FALSE(Part("findBar")->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), View("codeView"));
}

TEST_F(MainWindowEditingTest, FindGoesThroughTheViewThatLastHadTheFocus)
{
    StartWithCode();
    FocusOn(View("vertexView"));
    Press(Qt::CTRL | Qt::Key_F);
    Type("walk_mast");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    const auto [from, to] = Editor("vertexView").Selection();
    EXPECT_EQ(workspace().vertexView.Text().substr(from, to - from), "walk_mast");
    Press(Qt::Key_F3);  // the only one: found again from the start
    EXPECT_EQ(Editor("vertexView").Selection(), std::make_pair(from, to));
    FocusOn(Part<QLineEdit>("findField"));
    QTest::keyClicks(Part<QLineEdit>("findField"), "_nowhere");
    Press(Qt::Key_F3);
    EXPECT_EQ(Part<QLabel>("findMessage")->text(), "Not found");
    EXPECT_TRUE(report->messages.empty());
}

// A file dropped anywhere on the window, the views included, loads as if
// chosen in the open dialog; of several, the first.
TEST_F(MainWindowEditingTest, ADroppedFileIsLoggedAndLoadedLikeAChosenOne)
{
    test::WriteFile(atg, "dropped dump\n");
    test::WriteFile(ships.File("second.atg"), "second");
    Start();
    const std::string before = workspace().logView.Text();
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(atg)),
                  QUrl::fromLocalFile(QString::fromStdString(ships.File("second.atg")))});
    form->showPage(1);
    QWidget* target = View("codeView")->viewport();
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);

    EXPECT_EQ(workspace().vertexView.Text(), "dropped dump\r\n");
    EXPECT_EQ(workspace().codeView.Text(), "");
    const std::string stamp = test::kStamp;
    EXPECT_EQ(workspace().logView.Text(), before + stamp + " Loading vertex file \r\n    " + atg + "\r\n");
    EXPECT_EQ(ReadIniString(programDir.File("orvinel.ini"), "Kesu", "ATGDirectory", ""), ships.Path());
    EXPECT_EQ(saveDialog->fileName, "gunboat.c");
    EXPECT_EQ(openDialog->shown, 0);
    EXPECT_TRUE(report->messages.empty());
}

// A folder dropped on the window is no dump: it is said so, and nothing
// else happens.
TEST_F(MainWindowEditingTest, ADroppedFolderIsRefusedWithAWord)
{
    Start();
    const std::string log = workspace().logView.Text();
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(ships.Path()))});
    QWidget* target = View("logView")->viewport();
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    EXPECT_EQ(report->messages, Strings{"Cannot open file " + ships.Path()});
    EXPECT_EQ(report->reasons, Strings{"Is a directory"});
    EXPECT_EQ(workspace().logView.Text(), log);
    EXPECT_EQ(workspace().vertexView.Text(), "");
}

TEST_F(MainWindowEditingTest, PageCommandsPutTheFocusIntoThePagesView)
{
    Start();
    FocusOn(View("logView"));
    const std::pair<QKeyCombination, const char*> cases[] = {
        {Qt::CTRL | Qt::Key_2, "vertexView"}, {Qt::CTRL | Qt::Key_3, "helpView"}, {Qt::CTRL | Qt::Key_1, "logView"}};
    for (const auto& [key, view] : cases) {
        Press(key);
        EXPECT_EQ(QApplication::focusWidget(), View(view)) << view;
    }
    Part<QTabWidget>("pages")->tabBar()->setCurrentIndex(1);  // as a click on the tab would
    EXPECT_EQ(QApplication::focusWidget(), View("vertexView"));
    FocusOn(View("codeView"));
    Press(Qt::CTRL | Qt::Key_1);
    Press(Qt::CTRL | Qt::Key_2);  // back into the view last worked in
    EXPECT_EQ(QApplication::focusWidget(), View("codeView"));
    FocusOn(View("vertexView"));
    Press(Qt::CTRL | Qt::Key_2);  // the page already shown
    EXPECT_EQ(QApplication::focusWidget(), View("vertexView"));
}

// The whole road by keyboard: F6 goes round the page's views and the find
// bar, Generate and Update leave the keys in the code view.
TEST_F(MainWindowEditingTest, TheCodeViewIsReachedByKeyboard)
{
    StartWithCode();
    // Generate pressed on the Protocol page shows the code.
    EXPECT_EQ(form->activePageIndex(), 1);
    EXPECT_EQ(QApplication::focusWidget(), View("codeView"));
    Press(Qt::CTRL | Qt::Key_2);
    EXPECT_EQ(QApplication::focusWidget(), View("codeView"));
    Press(Qt::Key_F6);
    EXPECT_EQ(QApplication::focusWidget(), View("vertexView"));
    Press(Qt::Key_F6);
    EXPECT_EQ(QApplication::focusWidget(), View("codeView"));
    Press(Qt::CTRL | Qt::Key_F);
    Press(Qt::Key_F6);
    EXPECT_EQ(QApplication::focusWidget(), View("vertexView"));
    Press(Qt::SHIFT | Qt::Key_F6);
    EXPECT_EQ(QApplication::focusWidget(), Part<QLineEdit>("findField"));
    Press(Qt::SHIFT | Qt::Key_F6);
    EXPECT_EQ(QApplication::focusWidget(), View("codeView"));
    Press(Qt::Key_Escape);

    FocusOn(View("vertexView"));
    Press(Qt::CTRL | Qt::Key_G);
    EXPECT_EQ(QApplication::focusWidget(), View("codeView"));
    FocusOn(View("vertexView"));
    Press(Qt::CTRL | Qt::SHIFT | Qt::Key_G);
    EXPECT_EQ(QApplication::focusWidget(), View("codeView"));
    EXPECT_TRUE(report->messages.empty());
}

// A code view that does not match the vertex view says so above itself,
// until Generate or Update; the status bar tells where the caret is and
// what the scan found, and F8 steps through the suspect locators.
TEST_F(MainWindowEditingTest, StaleCodeAndTheScansFindingsAreShown)
{
    StartWithCode();
    QLabel* notice = Part<QLabel>("staleCodeNotice");
    Press(Qt::CTRL | Qt::Key_2);
    EXPECT_FALSE(notice->isVisible());
    EXPECT_EQ(Part<QLabel>("documentPanel")->text(), "Ln 1, Col 1    4 locators, 1 suspect (F8)    Modified");
    // Said where the user looks, too.
    EXPECT_EQ(StatusText(), "4 locators found; 1 with coordinates missing or not numbers, on line 40");
    EXPECT_EQ(Part<QLabel>("documentPanel")->toolTip(), "4 locators found; 1 with coordinates missing or not numbers, "
                                                      "on line 40");

    const std::string other = ships.File("ship300.atg");
    test::WriteFile(other, test::ReadFile(ORVINEL_TEST_DATA "gunboat.atg"));
    openDialog->answers = {other};
    Press(Qt::CTRL | Qt::Key_L);
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->text(), "Code from gunboat.atg (4 locators); the vertex view holds ship300.atg: Ctrl+G "
                              "generates, Ctrl+Shift+G updates and keeps your edits.");
    Press(Qt::CTRL | Qt::SHIFT | Qt::Key_G);
    EXPECT_FALSE(notice->isVisible());
    FocusOn(View("vertexView"));
    Type("x");
    EXPECT_TRUE(notice->isVisible());
    Press(Qt::CTRL | Qt::Key_Z);
    Press(Qt::CTRL | Qt::Key_G);
    EXPECT_FALSE(notice->isVisible());

    Press(Qt::Key_F8);
    EXPECT_EQ(QApplication::focusWidget(), View("vertexView"));
    EXPECT_EQ(Editor("vertexView").CaretLine(), 39);
    EXPECT_EQ(Part<QLabel>("documentPanel")->text().left(13), "Ln 40, Col 1 ");
    EXPECT_EQ(StatusText(), "y is missing: -0.5");
    Press(Qt::Key_F8);  // the only one: round the end to it again
    EXPECT_EQ(Editor("vertexView").CaretLine(), 39);
    EXPECT_EQ(StatusText(), "Went round the end to the first suspect locator; y is missing: -0.5");

    // Saved, the code has no changes; the next key gives it one.
    saveDialog->answers = {ships.File("gunboat.c")};
    Press(Qt::CTRL | Qt::Key_S);
    EXPECT_FALSE(Part<QLabel>("documentPanel")->text().contains("Modified"));
    FocusOn(View("codeView"));
    Type("y");
    EXPECT_TRUE(Part<QLabel>("documentPanel")->text().endsWith("    Modified"));
}


// A click on a point of the locator map shows that locator in the vertex
// view and its first assignment in the code view, each line marked and the
// caret at its start, with nothing selected.
TEST_F(MainWindowEditingTest, AClickOnTheMapMovesBothViewsToTheLocator)
{
    StartWithCode();
    Press(Qt::CTRL | Qt::Key_K);
    auto* map = Part<LocatorMapWindow>("locatorMap");
    ASSERT_TRUE(map->isVisible());
    map->Rebuild();
    const LocatorMap& points = map->Map();
    ASSERT_EQ(points.points.size(), 4u);
    const int vertex = 2;
    const std::optional<QPointF> at =
        VertexPosition(points, map->CurrentProjection(), map->CurrentView(), map->PlotArea(), vertex);
    ASSERT_TRUE(at);
    ASSERT_EQ(map->VertexAt(*at), vertex);
    QTest::mouseClick(map->findChild<QWidget*>("mapCanvas"), Qt::LeftButton, {}, at->toPoint());

    const std::vector<Locator> locators = ScanLocators(workspace().vertexView);
    const int coordinateLine = locators[vertex].coordinateLine;
    EXPECT_EQ(Editor("vertexView").CaretLine(), coordinateLine);
    // The only marks while the find bar is closed are the line marks.
    const auto marks = test::MatchMarks(*Editor("vertexView").Widget());
    ASSERT_EQ(marks.size(), 1u);
    const auto [from, to] = marks.front();
    EXPECT_EQ(workspace().vertexView.Text().substr(from, to - from), workspace().vertexView.Line(coordinateLine));
    EXPECT_EQ(Editor("vertexView").Selection(), std::make_pair(from, from));
    const int assignment = FirstAssignmentLine(workspace().codeView, vertex);
    EXPECT_EQ(workspace().codeView.Line(assignment).substr(0, 25), "\tGunboatx_walk_verts[6] =");
    EXPECT_EQ(Editor("codeView").CaretLine(), assignment);
    const auto codeMarks = test::MatchMarks(*Editor("codeView").Widget());
    ASSERT_EQ(codeMarks.size(), 1u);
    const auto [codeFrom, codeTo] = codeMarks.front();
    EXPECT_EQ(workspace().codeView.Text().substr(codeFrom, codeTo - codeFrom), workspace().codeView.Line(assignment));
    EXPECT_EQ(Editor("codeView").Selection(), std::make_pair(codeFrom, codeFrom));
    EXPECT_EQ(map->MarkedVertex(), vertex);
    EXPECT_TRUE(report->messages.empty());
}

}  // namespace
}  // namespace orvinel
