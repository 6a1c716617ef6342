/*
 * Tests a Qt tool window that draws the locators of a vertex dump as points on a canvas, in one of
 * three axis projections. The fixture loads a five-locator dump into a MemoryTextView and builds
 * the window over it, with a fake file chooser and a recording report, as a child of a plain main
 * window. It then waits until the window is exposed so the plot area has its real geometry, and
 * finds the canvas by object name. Tests work out where each point should be from its known
 * coordinates through ProjectionAxes and ToScreen, against the window's current view and plot
 * area. They then drive the canvas with synthetic mouse, wheel, key and help events and read back
 * the view, projection, map, count label and emitted signals.
 */
#include "map/LocatorMapWindow.h"
#include "map/MapCanvas.h"

#include "MapDump.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHelpEvent>
#include <QLabel>
#include <QRegularExpression>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <QWheelEvent>

#include <array>
#include <stdexcept>

namespace orvinel {
namespace {

// A small dump with known coordinates; vertex 3 has none that are numbers.
const std::vector<std::string> kCoordinates = {"0, 0, 0", "10, 2, -5", "-4.5, 1e-3 ,20", "abc, 1, 1", "3,  4 , 12"};
// The parsed numbers of kCoordinates in the same order. Vertex 3 gets zeros only to fill its
// place; every loop that projects positions skips it through kNotDrawn.
const std::array<double, 3> kPositions[] = {{0, 0, 0}, {10, 2, -5}, {-4.5, 1e-3, 20}, {0, 0, 0}, {3, 4, 12}};
// Index of the "abc" entry, the one locator without a position.
constexpr int kNotDrawn = 3;

class LocatorMapWindowTest : public ::testing::Test {
protected:
    // Runs before each test, so every test starts from the same fitted, shown window over the
    // five-locator dump.
    void SetUp() override
    {
        mainWindow.resize(800, 600);
        vertices.LoadFromBytes(test::MapDump(kCoordinates));
        window = new LocatorMapWindow(vertices, chooser, report, &mainWindow);
        window->show();
        // Until the window is exposed, its layout may not have given the canvas its final size,
        // and PlotArea and every projected position would differ from what is drawn.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        // Events are sent to this widget directly rather than to the window, so they reach the
        // canvas's own handlers.
        canvas = window->findChild<QWidget*>("mapCanvas");
        ASSERT_NE(canvas, nullptr);
    }

    // Where the projection puts vertex k, from its known coordinates.
    QPointF ExpectedPosition(int k) const
    {
        // The projection picks which two coordinates become screen x and y. For example, x-z gives
        // axes 0 and 2, so vertex 1 (10, 2, -5) is placed from x 10 and z -5.
        const auto [h, v] = ProjectionAxes(window->CurrentProjection());
        return ToScreen(window->CurrentView(), window->PlotArea(), kPositions[k][h], kPositions[k][v]);
    }

    // The label holds rich text: when some locators are not drawn, that part is a link.
    QLabel* CountLabel() const { return window->findChild<QLabel*>("countLabel"); }
    // The count as it reads, without the link's markup.
    QString CountText() const { return CountLabel()->text().remove(QRegularExpression("<[^>]*>")); }

    void Load(const std::vector<std::string>& coordinateLines)
    {
        vertices.LoadFromBytes(test::MapDump(coordinateLines));
        // Rebuilds at once; VerticesChanged, by contrast, defers the build, as the test of
        // following the vertex view shows.
        window->Rebuild();
    }

    void SendMouse(QEvent::Type type, QPointF pos, Qt::MouseButtons buttons)
    {
        // The fourth argument is the button that caused the event and the fifth is the buttons
        // held afterwards, so a release passes NoButton as the held state.
        QMouseEvent event(type, pos, canvas->mapToGlobal(pos), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(canvas, &event);
    }

    QWidget mainWindow;
    MemoryTextView vertices;
    test::FakeChooser chooser;
    test::RecordingReport report;
    // Deleted together with mainWindow, its parent, so no test deletes it.
    LocatorMapWindow* window = nullptr;  // owned by mainWindow
    // The canvas is found by name in SetUp and belongs to the window.
    QWidget* canvas = nullptr;
};

TEST_F(LocatorMapWindowTest, IsANamedToolWindowAboveItsParent)
{
    EXPECT_EQ(window->windowTitle(), "Locator map");
    EXPECT_EQ(window->parentWidget(), &mainWindow);
    EXPECT_EQ(window->windowType(), Qt::Tool);
    EXPECT_FALSE(window->isModal());
    // Each control is looked up by object name, so renaming one breaks both this check and the
    // tests that find it the same way.
    for (const char* name : {"projectionChooser", "fitButton", "saveImageButton", "countLabel"})
        EXPECT_NE(window->findChild<QWidget*>(name), nullptr) << name;
    EXPECT_EQ(window->findChild<QToolButton*>("fitButton")->text(), "Fit");
    EXPECT_EQ(window->findChild<QToolButton*>("saveImageButton")->text(), "Save image...");
}

TEST_F(LocatorMapWindowTest, EachPointIsWhereItsProjectionPutsItAndAClickReportsItsLines)
{
    // x spreads 14.5, y 4, z 25: x-z is shown first.
    EXPECT_EQ(window->CurrentProjection(), Projection::XZ);
    EXPECT_EQ(CountText(), "5 locators, 1 not drawn");
    // x grows to the right and z upwards: vertex 1 (x 10, z -5) lies right
    // of and below vertex 0 (0, 0), vertex 2 (x -4.5, z 20) left and above.
    const QPointF at0 = ExpectedPosition(0);
    // x grows rightwards and screen y grows downwards, so a smaller z lands lower on screen, that
    // is, at a larger y.
    EXPECT_GT(ExpectedPosition(1).x(), at0.x() + 50);
    EXPECT_GT(ExpectedPosition(1).y(), at0.y() + 20);
    EXPECT_LT(ExpectedPosition(2).x(), at0.x() - 20);
    EXPECT_LT(ExpectedPosition(2).y(), at0.y() - 80);
    // Each emission is recorded as a QList<QVariant> of its arguments: vertex, header line,
    // coordinate line.
    QSignalSpy activated(window, &LocatorMapWindow::locatorActivated);
    for (const Projection projection : kProjections) {
        window->SetProjection(projection);
        for (int k = 0; k < 5; ++k) {
            if (k == kNotDrawn)
                continue;
            const QPointF at = ExpectedPosition(k);
            // Fitting must have placed every drawn point inside the plot; a click outside would
            // test nothing.
            ASSERT_TRUE(window->PlotArea().contains(at)) << k;
            EXPECT_EQ(window->VertexAt(at), k);
            activated.clear();
            // toPoint rounds to whole pixels, so the click can land up to half a pixel off; the
            // hit test must still find the point.
            QTest::mouseClick(canvas, Qt::LeftButton, {}, at.toPoint());
            ASSERT_EQ(activated.size(), 1) << k;
            // In the dumps MapDump writes, the coordinate line is four lines below the header.
            EXPECT_EQ(activated[0], (QList<QVariant>{k, test::HeaderLine(k), test::HeaderLine(k) + 4}));
            EXPECT_EQ(window->MarkedVertex(), k);
        }
    }
    // The count's "not drawn" is a link to that locator, again and again.
    EXPECT_TRUE(CountLabel()->text().contains("<a href="));
    // The loop above left vertex 4 marked. The first click steps from 4 round the end to 3, the
    // only locator not drawn. The second steps from 3 and, finding no other, lands on 3 again.
    for (int click = 0; click < 2; ++click) {
        activated.clear();
        // Emitting the label's signal stands for clicking its link; the window has to react to the
        // "#not-drawn" target.
        emit CountLabel()->linkActivated("#not-drawn");
        ASSERT_EQ(activated.size(), 1);
        EXPECT_EQ(activated[0], (QList<QVariant>{kNotDrawn, test::HeaderLine(kNotDrawn), test::HeaderLine(kNotDrawn) + 4}));
    }
    // Nothing is hit away from the points, and a click there reports nothing.
    const QPoint corner = window->PlotArea().topLeft().toPoint() + QPoint(2, 2);
    EXPECT_EQ(window->VertexAt(corner), -1);
    activated.clear();
    QTest::mouseClick(canvas, Qt::LeftButton, {}, corner);
    EXPECT_EQ(activated.size(), 0);
}

TEST_F(LocatorMapWindowTest, PicturesThePointsWhereTheyAreAndRingsTheMarkedOne)
{
    window->MarkVertex(4);
    // Renders the whole window off-screen, at the screen's device pixel ratio.
    const QImage image = window->RenderImage();
    EXPECT_GE(image.width(), window->width());
    EXPECT_GE(image.height(), window->height());
    // Positions are in logical pixels; multiplying them by this ratio gives the image's pixels on
    // high-density screens.
    const qreal ratio = image.devicePixelRatio();
    for (const int k : {0, 1, 2, 4})
        EXPECT_EQ(image.pixel((ExpectedPosition(k) * ratio).toPoint()), qRgb(0x1e, 0x50, 0xa0)) << k;
    // The ring around 4 is red on its left; 1 has none.
    const auto reddish = [&](QPointF at) {
        const QColor c = image.pixelColor((at * ratio).toPoint());
        return c.red() > 150 && c.green() < 100 && c.blue() < 100;
    };
    // 6.5 pixels left of a point's centre lies on the ring drawn around the marked point; vertex 1
    // is unmarked, so the same offset shows no red there.
    EXPECT_TRUE(reddish(ExpectedPosition(4) - QPointF(6.5, 0)));
    EXPECT_FALSE(reddish(ExpectedPosition(1) - QPointF(6.5, 0)));
}

// The canvas keeps what it drew; after marks, another projection, a zoom, a
// new dump and a new size it still shows what a fresh paint of the same
// view shows.
TEST_F(LocatorMapWindowTest, ARepaintShowsWhatAFreshPaintShows)
{
    // Render is a member of MapCanvas, so the canvas must be one.
    auto* mapCanvas = qobject_cast<MapCanvas*>(canvas);
    ASSERT_NE(mapCanvas, nullptr);
    const auto expectFresh = [&](const char* step) {
        // grab returns what the widget shows now, cached drawing included; converting both images
        // to one format lets operator== compare them pixel by pixel.
        const QImage shown = canvas->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QImage fresh(shown.size(), QImage::Format_ARGB32_Premultiplied);
        // Without the same ratio, Render would paint at a different scale than the widget and no
        // pixel would match on high-density screens.
        fresh.setDevicePixelRatio(shown.devicePixelRatio());
        QPainter painter(&fresh);
        mapCanvas->Render(painter);
        painter.end();
        EXPECT_TRUE(shown == fresh) << step;
    };
    expectFresh("shown");
    window->MarkVertex(1);
    expectFresh("marked");
    window->MarkVertex(4);
    expectFresh("marked another");
    window->SetProjection(Projection::ZY);
    expectFresh("projection");
    const QPointF at = ExpectedPosition(1);
    // One notch (120) over vertex 1 zooms the view, which the cached picture must follow.
    QWheelEvent wheel(at, canvas->mapToGlobal(at), {}, {0, 120}, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                      false);
    QApplication::sendEvent(canvas, &wheel);
    expectFresh("zoomed");
    Load({"1, 1, 1", "7, -3, 2", "2, 5, 9"});
    expectFresh("new dump");
    window->resize(window->size() + QSize(40, -30));
    // Lets the resize reach the canvas before it is grabbed.
    QApplication::processEvents();
    expectFresh("resized");
}

TEST_F(LocatorMapWindowTest, HoverShowsTheDumpsSpellingAndTheHeadersLineNumber)
{
    // The text keeps the dump's own spelling ("1e-3", not a reformatted number) and gives the
    // header's line counting from one, hence the +1.
    const QString expected = "Vertex 2\nx = -4.5\ny = 1e-3\nz = 20\nHeader on line " +
                             QString::number(test::HeaderLine(2) + 1);
    EXPECT_EQ(window->HoverText(2), expected);
    const QPoint at = ExpectedPosition(2).toPoint();
    QHelpEvent help(QEvent::ToolTip, at, canvas->mapToGlobal(at));
    // A ToolTip help event is what Qt sends on hover; the canvas answers by showing the tip.
    QApplication::sendEvent(canvas, &help);
    EXPECT_EQ(QToolTip::text(), expected);
    // Hides the tip so it does not stay shown after this test.
    QToolTip::hideText();
}

TEST_F(LocatorMapWindowTest, WheelZoomsAroundThePointerDragPansAndHomeFits)
{
    // Kept to check that Home returns to exactly this view.
    const MapView fitted = window->CurrentView();
    const QPointF at = ExpectedPosition(1);
    // A delta of 240 is two notches of 120; each notch multiplies the scale by 1.25, so 1.25 ×
    // 1.25 = 1.5625.
    QWheelEvent wheel(at, canvas->mapToGlobal(at), {}, {0, 240}, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                      false);
    QApplication::sendEvent(canvas, &wheel);
    EXPECT_DOUBLE_EQ(window->CurrentView().scale, fitted.scale * 1.25 * 1.25);
    // The zoom is anchored at the pointer, so the point under it, vertex 1, stays where it was.
    EXPECT_NEAR(ExpectedPosition(1).x(), at.x(), 1e-6);
    EXPECT_NEAR(ExpectedPosition(1).y(), at.y(), 1e-6);

    // A drag moves the points with the pointer and is no click.
    QSignalSpy activated(window, &LocatorMapWindow::locatorActivated);
    const QPointF before = ExpectedPosition(0);
    // The press is over a point, yet the pointer then moves by 40, 30 in all before release, so it
    // counts as a drag and activates nothing.
    SendMouse(QEvent::MouseButtonPress, at, Qt::LeftButton);
    SendMouse(QEvent::MouseMove, at + QPointF(20, 10), Qt::LeftButton);
    SendMouse(QEvent::MouseMove, at + QPointF(40, 30), Qt::LeftButton);
    SendMouse(QEvent::MouseButtonRelease, at + QPointF(40, 30), Qt::NoButton);
    EXPECT_EQ(activated.size(), 0);
    EXPECT_NEAR(ExpectedPosition(0).x(), before.x() + 40, 1e-6);
    EXPECT_NEAR(ExpectedPosition(0).y(), before.y() + 30, 1e-6);

    // Zoom stays within bounds however far the wheel turns.
    for (int i = 0; i < 200; ++i) {
        QWheelEvent out(at, canvas->mapToGlobal(at), {}, {0, -1200}, Qt::NoButton, Qt::NoModifier,
                        Qt::NoScrollPhase, false);
        QApplication::sendEvent(canvas, &out);
    }
    EXPECT_GT(window->CurrentView().scale, 0);
    EXPECT_NO_THROW(window->RenderImage());

    // Key events reach the focus widget only once the window is active.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    canvas->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home);
    // Equality, not nearness: Home recomputes the same fit rather than undoing the zooms.
    EXPECT_EQ(window->CurrentView().scale, fitted.scale);
    EXPECT_EQ(window->CurrentView().centerH, fitted.centerH);
    EXPECT_EQ(window->CurrentView().centerV, fitted.centerV);
}

// The map opens with the keys on its canvas: + and - zoom around the middle
// of the plot, an arrow shows a tenth more of the map on its side; with a
// modifier other than Shift, or with nothing drawn, they leave the view.
// Escape closes the window.
TEST_F(LocatorMapWindowTest, KeysZoomAroundTheMiddlePanAndClose)
{
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    // Activating the window puts keyboard focus on the canvas with no click needed.
    EXPECT_EQ(QApplication::focusWidget(), canvas);
    const QRectF plot = window->PlotArea();
    // The world position at a point of the canvas.
    const auto world = [&](QPointF at) {
        const MapView view = window->CurrentView();
        return QPointF(view.centerH + (at.x() - plot.center().x()) / view.scale,
                       view.centerV - (at.y() - plot.center().y()) / view.scale);
    };
    struct Step {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        double zoom;     // the scale's factor
        QPointF moved;   // how far the points move on the canvas
    };
    // A tenth of the plot, the distance one arrow key shifts the points.
    const double across = plot.width() / 10;
    const double up = plot.height() / 10;
    // Plus comes with Shift as on many keyboards, or as Equal without Shift; the keypad modifier
    // is accepted too. Control and Alt make a key do nothing, so those steps expect no zoom and no
    // movement.
    const Step steps[] = {
        {Qt::Key_Plus, Qt::ShiftModifier, 1.25, {}},
        {Qt::Key_Equal, Qt::NoModifier, 1.25, {}},
        {Qt::Key_Minus, Qt::KeypadModifier, 0.8, {}},
        {Qt::Key_Plus, Qt::KeypadModifier, 1.25, {}},
        {Qt::Key_Minus, Qt::NoModifier, 0.8, {}},
        {Qt::Key_Left, Qt::NoModifier, 1, {across, 0}},
        {Qt::Key_Right, Qt::NoModifier, 1, {-across, 0}},
        {Qt::Key_Up, Qt::NoModifier, 1, {0, up}},
        {Qt::Key_Down, Qt::NoModifier, 1, {0, -up}},
        {Qt::Key_Plus, Qt::ControlModifier, 1, {}},
        {Qt::Key_Left, Qt::AltModifier, 1, {}},
    };
    for (const Step& step : steps) {
        const MapView before = window->CurrentView();
        const QPointF middle = world(plot.center());
        const QPointF at0 = ExpectedPosition(0);
        QTest::keyClick(QApplication::focusWidget(), step.key, step.modifiers);
        const std::string label = QKeySequence(step.key | step.modifiers).toString().toStdString();
        // The tolerance is relative because the scale itself can be large or small.
        EXPECT_NEAR(window->CurrentView().scale, before.scale * step.zoom, 1e-9 * before.scale) << label;
        // Zoom steps keep the world point at the plot's middle fixed; pan steps move vertex 0 by
        // the step's offset on screen.
        if (step.zoom != 1) {
            EXPECT_NEAR(world(plot.center()).x(), middle.x(), 1e-9) << label;
            EXPECT_NEAR(world(plot.center()).y(), middle.y(), 1e-9) << label;
        } else {
            EXPECT_NEAR(ExpectedPosition(0).x(), at0.x() + step.moved.x(), 1e-6) << label;
            EXPECT_NEAR(ExpectedPosition(0).y(), at0.y() + step.moved.y(), 1e-6) << label;
        }
    }

    // With no locators drawn, every key below must leave the view unchanged.
    Load({});
    const MapView empty = window->CurrentView();
    for (const Qt::Key key : {Qt::Key_Plus, Qt::Key_Minus, Qt::Key_Left, Qt::Key_Down})
        QTest::keyClick(QApplication::focusWidget(), key);
    EXPECT_EQ(window->CurrentView().scale, empty.scale);
    EXPECT_EQ(window->CurrentView().centerH, empty.centerH);

    // Escape, also on the projection box, and also with a shortcut of the
    // window for Escape.
    QAction escape;
    escape.setShortcut(Qt::Key_Escape);
    window->addAction(&escape);
    QSignalSpy escaped(&escape, &QAction::triggered);
    // The combo box is tried too, since a focused combo box could otherwise take Escape for
    // itself.
    for (QWidget* focus : {canvas, static_cast<QWidget*>(window->findChild<QComboBox*>("projectionChooser"))}) {
        // The previous pass closed the window, so it is shown again first.
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        focus->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        EXPECT_FALSE(window->isVisible()) << focus->objectName().toStdString();
    }
    EXPECT_EQ(escaped.size(), 0);
    EXPECT_TRUE(report.messages.empty());
}

// A point marked from the views that lies outside the plot is brought into
// its middle at the same zoom, also when marked while the window was
// hidden; one inside the plot, or one not drawn, leaves the view.
TEST_F(LocatorMapWindowTest, AMarkedPointOutsideThePlotIsBroughtIntoView)
{
    const QPointF at0 = ExpectedPosition(0);
    // Ten notches at vertex 0 raise the scale by 1.25 to the tenth, about 9.3 times, which pushes
    // vertices 1 and 2 off the plot.
    for (int notch = 0; notch < 10; ++notch) {
        QWheelEvent wheel(at0, canvas->mapToGlobal(at0), {}, {0, 120}, Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(canvas, &wheel);
    }
    const QRectF plot = window->PlotArea();
    ASSERT_FALSE(plot.contains(ExpectedPosition(2)));
    ASSERT_FALSE(plot.contains(ExpectedPosition(1)));
    const double scale = window->CurrentView().scale;

    // Marking a point off the plot moves the view's centre onto it and keeps the scale.
    window->MarkVertex(2);
    EXPECT_EQ(window->CurrentView().scale, scale);
    EXPECT_NEAR(ExpectedPosition(2).x(), plot.center().x(), 1e-6);
    EXPECT_NEAR(ExpectedPosition(2).y(), plot.center().y(), 1e-6);

    const MapView centred = window->CurrentView();
    // -1 clears the mark, 2 is now inside the plot, and kNotDrawn has no position; none of them
    // moves the view.
    for (const int vertex : {-1, 2, kNotDrawn, -1}) {
        window->MarkVertex(vertex);
        EXPECT_EQ(window->CurrentView().centerH, centred.centerH) << vertex;
        EXPECT_EQ(window->CurrentView().centerV, centred.centerV) << vertex;
    }

    window->hide();
    // Marked while hidden, the point is brought into view once the window is shown again.
    window->MarkVertex(1);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_TRUE(plot.contains(ExpectedPosition(1)));
    EXPECT_EQ(window->CurrentView().scale, scale);
}

// A vertex view that counts how often its text is read with the busy
// pointer up, and that can fail to be read.
class WatchedView final : public TextView {
public:
    // Text returned by StoredText; LoadFromBytes fills it through StoreReplace.
    std::string text;
    bool fail = false;
    // Mutable because StoredText is const; every read counts.
    mutable int reads = 0;
    // Counts reads made while the application's override cursor is the wait cursor.
    mutable int readsWhileBusy = 0;

protected:
    std::string_view StoredText() const override
    {
        ++reads;
        const QCursor* cursor = QApplication::overrideCursor();
        readsWhileBusy += cursor && cursor->shape() == Qt::WaitCursor ? 1 : 0;
        // Throws from inside a read, so the build fails partway.
        if (fail)
            throw std::runtime_error("unreadable");
        return text;
    }
    void StoreReplace(std::string_view t) override { text.assign(t); }
    void StoreAppend(std::string_view t) override { text.append(t); }
};

// The map is built under the busy pointer, which is gone afterwards, also
// when the build fails.
TEST_F(LocatorMapWindowTest, TheBuildShowsTheBusyPointerAndTakesItAwayWhateverHappens)
{
    // A second window on this view; its stack lifetime ends before mainWindow's.
    WatchedView watched;
    watched.LoadFromBytes(test::MapDump(kCoordinates));
    LocatorMapWindow busy(watched, chooser, report, &mainWindow);
    busy.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&busy));
    // Reads made while the window was being built and shown are dropped; only those of Rebuild are
    // counted.
    watched.reads = watched.readsWhileBusy = 0;
    busy.Rebuild();
    EXPECT_GT(watched.reads, 0);
    // Every read during Rebuild happened under the busy cursor.
    EXPECT_EQ(watched.readsWhileBusy, watched.reads);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(busy.Map().LocatorCount(), 5);

    watched.fail = true;
    // The exception passes out of Rebuild, yet the override cursor is removed anyway.
    EXPECT_THROW(busy.Rebuild(), std::runtime_error);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // A failed build keeps the map of the previous build.
    EXPECT_EQ(busy.Map().LocatorCount(), 5);  // the map before stays
    // Reset so that any later read of the view does not throw.
    watched.fail = false;
}

TEST_F(LocatorMapWindowTest, ClosingAndOpeningAgainKeepsTheView)
{
    const QPointF at = ExpectedPosition(1);
    QWheelEvent wheel(at, canvas->mapToGlobal(at), {}, {0, 120}, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                      false);
    QApplication::sendEvent(canvas, &wheel);
    window->SetProjection(Projection::ZY);
    // The second notch zooms the x-y view... after the switch to z-y, so the kept view is that of
    // the new projection.
    QApplication::sendEvent(canvas, &wheel);
    const MapView view = window->CurrentView();
    // close only hides this window, so showing it again keeps projection and view.
    window->close();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_EQ(window->CurrentProjection(), Projection::ZY);
    EXPECT_EQ(window->CurrentView().scale, view.scale);
    EXPECT_EQ(window->CurrentView().centerH, view.centerH);
}

TEST_F(LocatorMapWindowTest, TheUsersProjectionStaysAcrossNewDumps)
{
    auto* chooserBox = window->findChild<QComboBox*>("projectionChooser");
    EXPECT_EQ(chooserBox->currentText(), "x-z");
    const int xy = chooserBox->findText("x-y");
    chooserBox->setCurrentIndex(xy);
    // setCurrentIndex does not emit activated, which is sent only for user choices, so it is
    // emitted here to stand for the user's pick.
    emit chooserBox->activated(xy);
    EXPECT_EQ(window->CurrentProjection(), Projection::XY);
    Load({});
    // Alone, this dump would be shown in z-y; the user's x-y choice outlasts both reloads.
    Load({"0,0,0", "1,10,20"});
    EXPECT_EQ(window->CurrentProjection(), Projection::XY);
}

TEST_F(LocatorMapWindowTest, FollowsTheVertexViewOncePausedOrShown)
{
    vertices.LoadFromBytes(test::MapDump({"1,2,3"}));
    // Defers the rebuild, so the map still has five locators straight after the call.
    window->VerticesChanged();
    EXPECT_EQ(window->Map().LocatorCount(), 5);  // typing stays instant
    // Waits up to three seconds for the deferred rebuild to run.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->Map().LocatorCount() == 1; }, 3000));
    EXPECT_EQ(CountText(), "1 locator");

    window->hide();
    vertices.LoadFromBytes(test::MapDump({"1,2,3", "4,5,6"}));
    window->VerticesChanged();
    // Long enough for a visible window's deferred rebuild; hidden, it does none.
    QTest::qWait(400);
    EXPECT_EQ(window->Map().LocatorCount(), 1);  // no work while hidden
    window->show();
    // Showing rebuilds at once, without waiting for a pause.
    EXPECT_EQ(window->Map().LocatorCount(), 2);
    EXPECT_EQ(CountText(), "2 locators");
}

TEST_F(LocatorMapWindowTest, BadInputIsShownWithoutFailing)
{
    Load({});
    EXPECT_EQ(CountText(), "No locators");
    EXPECT_EQ(window->VertexAt(window->PlotArea().center()), -1);
    EXPECT_NO_THROW(window->RenderImage());

    // NaN, infinity, 1e400 (too large for a double), a missing z and an empty line: none gives a
    // position, so all five are counted as not drawn.
    Load({"nan, 1, 2", "inf, 0, 0", "1e400, 1, 1", "1, 2", ""});
    EXPECT_EQ(CountText(), "5 locators, 5 not drawn");
    EXPECT_NO_THROW(window->RenderImage());

    // One locator, or all in one place: centred.
    for (const auto& dump : std::vector<std::vector<std::string>>{{"5, 6, 7"}, {"5,6,7", "5,6,7", "5,6,7"}}) {
        Load(dump);
        for (const Projection p : kProjections) {
            window->SetProjection(p);
            const QPointF at =
                *VertexPosition(window->Map(), p, window->CurrentView(), window->PlotArea(), 0);
            EXPECT_NEAR(at.x(), window->PlotArea().center().x(), 1e-9);
            EXPECT_NEAR(at.y(), window->PlotArea().center().y(), 1e-9);
            // A point alone at the centre must still be hit there.
            EXPECT_EQ(window->VertexAt(at), 0);
        }
        EXPECT_NO_THROW(window->RenderImage());
    }

    // Spans of 1e30 still fit.
    Load({"-1e30, 0, 1e30", "1e30, 1e30, -1e30", "0, -1e30, 0"});
    for (const Projection p : kProjections) {
        window->SetProjection(p);
        for (int k = 0; k < 3; ++k) {
            const QPointF at = *VertexPosition(window->Map(), p, window->CurrentView(), window->PlotArea(), k);
            EXPECT_TRUE(window->PlotArea().contains(at)) << k;
            EXPECT_EQ(window->VertexAt(at), k);
        }
    }
    EXPECT_NO_THROW(window->RenderImage());
    EXPECT_TRUE(report.messages.empty());
}

TEST_F(LocatorMapWindowTest, SaveImageWritesAPngOfTheViewOrReportsWhyNot)
{
    test::TempDir dir;
    auto* save = window->findChild<QAction*>("saveImageAction");
    ASSERT_NE(save, nullptr);
    // The fake chooser answers from this list; once it is empty, the dialog counts as cancelled.
    chooser.answers = {dir.File("map.png")};
    save->trigger();
    QImage saved;
    ASSERT_TRUE(saved.load(QString::fromStdString(dir.File("map.png")), "PNG"));
    EXPECT_GE(saved.width(), window->width());
    EXPECT_GE(saved.height(), window->height());

    // The list is empty now, so this save is cancelled.
    save->trigger();  // cancelled: nothing written, nothing reported
    EXPECT_EQ(chooser.shown, 2);
    EXPECT_TRUE(report.messages.empty());
    // No picture name supplier has been set yet, so no file name is suggested.
    EXPECT_EQ(chooser.fileName, "");  // nothing to name it after

    // Named after the dump, in its folder; the dump's other dots stay.
    for (const auto& [dump, folder, name] : std::vector<std::array<std::string, 3>>{
             {"/ships/frigate.atg", "/ships/", "frigate.png"},
             {"/ships/v1.2/brig.mk2.atg", "/ships/v1.2/", "brig.mk2.png"},
             {"/ships/sloop", "/ships/", "sloop.png"}}) {
        // The suggested name is the dump's last path part with its final extension replaced by
        // .png. For example, "/ships/v1.2/brig.mk2.atg" gives folder "/ships/v1.2/" and
        // "brig.mk2.png"; "sloop" has no extension and becomes "sloop.png".
        window->SetPictureNamedAfter([dump] { return dump; });
        save->trigger();
        EXPECT_EQ(chooser.initialDir, folder) << dump;
        EXPECT_EQ(chooser.fileName, name) << dump;
    }
    EXPECT_TRUE(report.messages.empty());

    // The folder does not exist, so the file cannot be written and the failure goes to the report.
    const std::string bad = dir.File("missing/map.png");
    chooser.answers = {bad};
    save->trigger();
    EXPECT_EQ(report.messages, std::vector<std::string>{"Cannot create file " + bad});
    // Beside the message, the report records a reason for the failure.
    EXPECT_FALSE(report.reasons.front().empty());
}

}  // namespace
}  // namespace orvinel
