#include "MainWindowFixture.h"

#include "WindowPlacement.h"
#include "editor/ScintillaTextView.h"
#include "map/LocatorMap.h"
#include "map/LocatorMapWindow.h"
#include "walk/WalkCodeReader.h"

#include <QDropEvent>
#include <QMimeData>
#include <QScreen>
#include <QUrl>
#include <QWheelEvent>

namespace orvinel {
namespace {

// The window with the golden dump loaded from a folder of its own and its
// code generated, and the locator map by its keys.
class MainWindowMapTest : public GoldenCodeTest {
protected:
    // A tool window counts as active while its parent is (isActiveWindow),
    // so the wait is for the application's active window itself.
    static bool WaitUntilActive(QWidget* window)
    {
        return QTest::qWaitFor([window] { return QApplication::activeWindow() == window; });
    }
    void CloseMap()
    {
        Press(Qt::Key_Escape);
        EXPECT_TRUE(WaitUntilActive(form.get()));
    }
    LocatorMapWindow* OpenMap()
    {
        Press(Qt::CTRL | Qt::Key_K);
        auto* map = Part<LocatorMapWindow>("locatorMap");
        EXPECT_TRUE(map && WaitUntilActive(map));
        return map;
    }
    QRect CodeView() const
    {
        QWidget* code = View("codeView");
        return QRect(code->mapToGlobal(QPoint(0, 0)), code->size());
    }
    QRect Screen() const { return form->screen()->availableGeometry(); }
    // The offset of line's first byte in a text of CR LF lines.
    static std::size_t LineStart(const std::string& text, int line)
    {
        std::size_t at = 0;
        for (int i = 0; i < line; ++i)
            at = text.find("\r\n", at) + 2;
        return at;
    }
};

// Ctrl+K opens the map with the keys on it and puts it away again, from the
// window and from the map itself; Escape puts it away too. The keys then go
// back to the window. The command keeps its text and key.
TEST_F(MainWindowMapTest, CtrlKTogglesTheMapFromEitherWindowAndEscapeClosesIt)
{
    StartWithCode();
    QAction* command = Part<QAction>("locatorMapAction");
    EXPECT_EQ(command->text(), "Locator &map");
    EXPECT_EQ(command->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_K));
    EXPECT_EQ(command->shortcutContext(), Qt::WindowShortcut);

    LocatorMapWindow* map = OpenMap();
    ASSERT_TRUE(map->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), map->findChild<QWidget*>("mapCanvas"));
    for (const QKeyCombination close : {QKeyCombination(Qt::CTRL | Qt::Key_K), QKeyCombination(Qt::Key_Escape)}) {
        Press(close);
        EXPECT_FALSE(map->isVisible());
        EXPECT_TRUE(WaitUntilActive(form.get()));
        EXPECT_EQ(OpenMap(), map);
        EXPECT_TRUE(map->isVisible());
    }
    // From the window while the map is open.
    form->activateWindow();
    ASSERT_TRUE(WaitUntilActive(form.get()));
    FocusOn(View("codeView"));
    Press(Qt::CTRL | Qt::Key_K);
    EXPECT_FALSE(map->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), View("codeView"));
    EXPECT_TRUE(report->messages.empty());
}

// Wherever the window stands and whatever its size, the map opens on the
// screen and leaves the code view in sight, at a usable size; it opens
// where the user left it until the window moves or changes its size.
TEST_F(MainWindowMapTest, TheMapLeavesTheCodeViewInSightOnTheScreen)
{
    StartWithCode();
    form->showPage(1);
    const auto expectPlaced = [&](LocatorMapWindow* map, const char* step) {
        const QRect placed = map->frameGeometry();
        EXPECT_TRUE(Screen().contains(placed)) << step;
        EXPECT_FALSE(placed.intersects(CodeView())) << step;
        EXPECT_GE(placed.width(), 320) << step;
        EXPECT_GE(placed.height(), 300) << step;
    };
    LocatorMapWindow* map = OpenMap();
    expectPlaced(map, "opened");

    map->move(map->pos() + QPoint(0, 7));  // by the user
    const QRect moved = map->frameGeometry();
    CloseMap();
    OpenMap();
    EXPECT_EQ(map->frameGeometry(), moved);

    struct Change {
        const char* step;
        QKeyCombination key;
    };
    for (const Change& change : {Change{"default size", Qt::CTRL | Qt::Key_N}, Change{"minimum size", Qt::CTRL | Qt::Key_M}}) {
        CloseMap();
        Press(change.key);
        OpenMap();
        expectPlaced(map, change.step);
    }
    CloseMap();
    form->move(Screen().topLeft());
    OpenMap();
    expectPlaced(map, "moved to the corner");
}

// The placement rule on plain windows, on the first screen with no frames:
// beside the window on its roomier side when that side has room for a usable
// tool, narrowed to that room; else beside the part that must stay in sight;
// never larger than the screen nor, where the screen allows, smaller than
// usable.
TEST(PlaceBeside, BesideTheWindowOrBesideWhatMustStayInSight)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    ASSERT_GE(area.width(), 800);
    ASSERT_GE(area.height(), 600);
    const QPoint o = area.topLeft();
    struct Case {
        const char* name;
        QRect window, keepVisible;
        QSize preferred;
        QRect expected;  // relative to the area's top left
    };
    const QSize preferred(640, 520);
    const int right = area.width();  // the area's width, from its left
    const int bottom = area.height();
    const Case cases[] = {
        {"room on the right", {0, 0, 300, 400}, {}, preferred, {300, 0, std::min(640, right - 300), 520}},
        {"room on the left", {right - 300, 100, 300, 400}, {}, preferred,
         {right - 300 - std::min(640, right - 300), std::min(100, bottom - 520), std::min(640, right - 300), 520}},
        {"no room: beside the right half", {right / 2 - 320, 60, 640, 480}, {right / 2, 60, 320, 480}, preferred,
         {right / 2 - std::min(640, right / 2), 60, std::min(640, right / 2), 520}},
        {"the whole screen: beside the right part", {0, 0, right, bottom}, {right - 300, 0, 300, bottom}, preferred,
         {right - 300 - std::min(640, right - 300), 0, std::min(640, right - 300), 520}},
        {"hardly any room: usable, on the screen", {0, 0, right, bottom}, {100, 0, right - 100, bottom}, preferred,
         {0, 0, 320, 520}},
        {"larger than the screen", {0, 0, 100, 100}, {}, QSize(4000, 3000), {100, 0, right - 100, bottom}},
    };
    for (const Case& c : cases) {
        QWidget window;
        window.setGeometry(c.window.translated(o));
        QWidget tool(nullptr, Qt::Tool);
        PlaceBeside(window, tool, c.keepVisible.isValid() ? c.keepVisible.translated(o) : QRect(), c.preferred,
                    QSize(320, 300));
        EXPECT_EQ(tool.frameGeometry(), c.expected.translated(o)) << c.name;
        EXPECT_TRUE(area.contains(tool.frameGeometry())) << c.name;
    }
}

// A click on a point marks the locator's coordinate line in the vertex view
// and its first assignment in the code view; nothing is selected, so the key
// typed next is inserted at the caret and replaces nothing.
TEST_F(MainWindowMapTest, AfterAClickTypingReplacesNothing)
{
    StartWithCode();
    LocatorMapWindow* map = OpenMap();
    const std::string dump = workspace().vertexView.Text();
    const std::string code = workspace().codeView.Text();
    const int vertex = 1;
    const auto at = VertexPosition(map->Map(), map->CurrentProjection(), map->CurrentView(), map->PlotArea(), vertex);
    ASSERT_TRUE(at);
    QTest::mouseClick(map->findChild<QWidget*>("mapCanvas"), Qt::LeftButton, {}, at->toPoint());
    const int line = ScanLocators(workspace().vertexView)[vertex].coordinateLine;

    Press(Qt::CTRL | Qt::Key_K);  // back to the window, in the vertex view
    ASSERT_TRUE(WaitUntilActive(form.get()));
    ASSERT_EQ(QApplication::focusWidget(), View("vertexView"));
    Type("7");
    EXPECT_EQ(workspace().vertexView.Text(), std::string(dump).insert(LineStart(dump, line), "7"));

    const int assignment = FirstAssignmentLine(workspace().codeView, vertex);
    ASSERT_GE(assignment, 0);
    FocusOn(View("codeView"));
    Type("8");
    EXPECT_EQ(workspace().codeView.Text(), std::string(code).insert(LineStart(code, assignment), "8"));
    EXPECT_TRUE(report->messages.empty());
}

// Save image never writes the picture over the dump, whatever name leads
// there: the dump stays, and the error report says why.
TEST_F(MainWindowMapTest, SaveImageRefusesToReplaceTheDump)
{
    Start();
    test::WriteFile(atg, test::ReadFile(ORVINEL_TEST_DATA "gunboat.atg"));
    ASSERT_TRUE(QFile::link(QString::fromStdString(atg), QString::fromStdString(ships.File("gunboat.png"))));
    openDialog->answers = {atg};
    form->loadVertexFile();
    LocatorMapWindow* map = OpenMap();
    for (const std::string& name : {atg, ships.File("gunboat.png")}) {
        imageDialog->answers = {name};
        map->findChild<QAction*>("saveImageAction")->trigger();
        ASSERT_FALSE(report->messages.empty()) << name;
        EXPECT_EQ(report->messages.back(), name + ": the code file would replace its own dump");
    }
    EXPECT_EQ(test::ReadFile(atg), test::ReadFile(ORVINEL_TEST_DATA "gunboat.atg"));
}

// Save image proposes the dump's name with .png in the dump's folder, for a
// dump chosen in the dialog or dropped; before any dump, nothing.
TEST_F(MainWindowMapTest, SaveImageProposesTheDumpsNameInItsFolder)
{
    Start();
    LocatorMapWindow* map = OpenMap();
    QAction* save = map->findChild<QAction*>("saveImageAction");
    ASSERT_NE(save, nullptr);
    save->trigger();
    EXPECT_EQ(imageDialog->shown, 1);
    EXPECT_EQ(imageDialog->fileName, "");

    test::WriteFile(atg, test::ReadFile(ORVINEL_TEST_DATA "gunboat.atg"));
    openDialog->answers = {atg};
    form->activateWindow();
    ASSERT_TRUE(WaitUntilActive(form.get()));
    FocusOn(View("logView"));
    Press(Qt::CTRL | Qt::Key_L);
    save->trigger();
    EXPECT_EQ(imageDialog->initialDir, ships.Path());
    EXPECT_EQ(imageDialog->fileName, "gunboat.png");

    test::TempDir other;
    const std::string dropped = other.File("brig.v2.atg");
    test::WriteFile(dropped, test::ReadFile(ORVINEL_TEST_DATA "gunboat.atg"));
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(dropped))});
    QWidget* target = View("logView")->viewport();
    QDragEnterEvent enter(target->rect().center(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent drop(target->rect().center(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    save->trigger();
    EXPECT_EQ(imageDialog->initialDir, other.Path());
    EXPECT_EQ(imageDialog->fileName, "brig.v2.png");
    EXPECT_EQ(imageDialog->shown, 3);
    EXPECT_TRUE(report->messages.empty());
}

// The caret in either view marks its locator on the map; a point outside
// the zoomed plot is brought into it.
TEST_F(MainWindowMapTest, TheCaretsLocatorIsBroughtIntoTheMap)
{
    StartWithCode();
    LocatorMapWindow* map = OpenMap();
    QWidget* canvas = map->findChild<QWidget*>("mapCanvas");
    const auto position = [&](int vertex) {
        const auto at = VertexPosition(map->Map(), map->CurrentProjection(), map->CurrentView(), map->PlotArea(), vertex);
        EXPECT_TRUE(at) << vertex;
        return at.value_or(QPointF(-1e9, -1e9));
    };
    const QPointF at0 = position(0);
    for (int notch = 0; notch < 12; ++notch) {
        QWheelEvent wheel(at0, canvas->mapToGlobal(at0), {}, {0, 120}, Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(canvas, &wheel);
    }
    // Vertices 0 to 2 are drawn, 3 has no z.
    const std::vector<Locator> locators = ScanLocators(workspace().vertexView);
    ASSERT_EQ(locators.size(), 4u);
    ASSERT_FALSE(map->PlotArea().contains(position(1)));
    ASSERT_FALSE(map->PlotArea().contains(position(2)));

    // The views tell where their carets stand once they have shown them.
    form->showPage(1);
    Editor("vertexView").GoToLine(locators[2].headerLine + 2, false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return map->MarkedVertex() == 2; }));
    EXPECT_TRUE(map->PlotArea().contains(position(2)));
    Editor("codeView").GoToLine(FirstAssignmentLine(workspace().codeView, 1) + 2, false);  // z of vertex 1
    EXPECT_TRUE(QTest::qWaitFor([&] { return map->MarkedVertex() == 1; }));
    EXPECT_TRUE(map->PlotArea().contains(position(1)));
}

}  // namespace
}  // namespace orvinel
