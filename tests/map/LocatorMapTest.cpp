#include "map/LocatorMap.h"
#include "walk/WalkCode.h"
#include "walk/WalkCodeBuild.h"
#include "walk/WalkCodeReader.h"

#include "MapDump.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <set>
#include <utility>

namespace orvinel {
namespace {

const QRectF kPlot(10, 20, 400, 300);

TEST(BuildLocatorMap, KeepsTheScansNumbersAndCountsWhatIsNotDrawn)
{
    MemoryTextView vertices;
    vertices.LoadFromBytes(test::MapDump({"1, 2, 3", "nan, 0, 0", "4,5", "-1, 20 , 1e-3", "x, y, z"}));
    const LocatorMap map = BuildLocatorMap(vertices);
    ASSERT_EQ(map.LocatorCount(), 5);
    EXPECT_EQ(map.notDrawn, 3);
    EXPECT_EQ(map.DrawnCount(), 2);
    EXPECT_EQ(map.points[3].position, (std::array<double, 3>{-1, 20, 1e-3}));
    EXPECT_FALSE(map.points[2].Drawn());  // a missing z is no position
    EXPECT_EQ(map.points[3].headerLine, test::HeaderLine(3));
    EXPECT_EQ(map.points[3].coordinateLine, test::HeaderLine(3) + 4);
    EXPECT_EQ(map.low, (std::array<double, 3>{-1, 2, 1e-3}));
    EXPECT_EQ(map.high, (std::array<double, 3>{1, 20, 3}));
    EXPECT_EQ(LocatorCountText(map), "5 locators, 3 not drawn");
    // Clicking the count steps through those from the marked one, round the end.
    for (const auto& [after, next] : {std::pair{-1, 1}, {1, 2}, {2, 4}, {3, 4}, {4, 1}, {99, 1}})
        EXPECT_EQ(NextNotDrawn(map, after), next) << after;

    // The vertex after a locator that is not drawn keeps Generate's number.
    MemoryTextView code;
    code.ReplaceLines(BuildWalkCode(vertices).pieces);
    EXPECT_EQ(code.LineView(FirstAssignmentLine(code, 3)), "\tGunboatx_walk_verts[9] = -1");
}

// Two maps hold the same locators at the same lines and places.
void ExpectSameMap(const LocatorMap& map, const LocatorMap& expected, const std::string& label)
{
    ASSERT_EQ(map.LocatorCount(), expected.LocatorCount()) << label;
    for (int k = 0; k < map.LocatorCount(); ++k) {
        const MapPoint& p = map.points[k];
        const MapPoint& e = expected.points[k];
        EXPECT_EQ(p.headerLine, e.headerLine) << label << " vertex " << k;
        EXPECT_EQ(p.coordinateLine, e.coordinateLine) << label << " vertex " << k;
        EXPECT_EQ(p.Drawn(), e.Drawn()) << label << " vertex " << k;
        if (p.Drawn()) {
            EXPECT_EQ(p.position, e.position) << label << " vertex " << k;
        }
    }
    EXPECT_EQ(map.notDrawn, expected.notDrawn) << label;
    EXPECT_EQ(map.low, expected.low) << label;
    EXPECT_EQ(map.high, expected.high) << label;
}

// A large text is scanned in pieces cut at header lines, side by side; the
// map is that of one scan of the whole text wherever the cuts fall: next to
// a header that takes over, one on a coordinate line, a last line without
// a break, a header with no coordinate line.
TEST(BuildLocatorMap, InPiecesItIsTheMapOfOneScan)
{
    const std::string h(kLocatorHeader);
    const std::string locators = "title\r\n" + h + " a\r\n1\r\n2\r\n3\r\n1,2,3\r\n" +
                                 h + "\r\n" + h + " takes over\r\nx\r\ny\r\nz\r\n4,5,6\r\n" +
                                 h + "\r\n\r\n\r\n\r\n" + h + " on the coordinate line\r\n\r\n\r\n\r\n7, 8, -9\r\n" +
                                 "between\r\n" + h + "\r\n\r\n\r\n\r\nbad, 1, 2\r\n" +
                                 h + "\r\n1\r\n2\r\n3\r\n-1e3,0,5";
    const std::string texts[] = {locators, locators + "\r\n" + h + "\r\nshort\r\n", h + "\r\n", "no header\r\n", ""};
    MemoryTextView view;
    view.LoadFromBytes(locators);
    ASSERT_EQ(BuildLocatorMap(ScanLocators(view)).LocatorCount(), 5);
    ASSERT_EQ(BuildLocatorMap(ScanLocators(view)).notDrawn, 1);
    for (const std::string& text : texts) {
        view.LoadFromBytes(text);
        const LocatorMap whole = BuildLocatorMap(ScanLocators(view));
        ExpectSameMap(BuildLocatorMap(view), whole, "view");
        for (std::size_t pieceBytes = 1; pieceBytes <= text.size() + 1; ++pieceBytes)
            for (const int workers : {1, 3})
                ExpectSameMap(BuildLocatorMap(view.View(), pieceBytes, workers), whole,
                              std::to_string(pieceBytes) + " bytes, " + std::to_string(workers) + " workers");
    }
}

TEST(BuildLocatorMap, CountText)
{
    MemoryTextView vertices;
    EXPECT_EQ(LocatorCountText(BuildLocatorMap(vertices)), "No locators");
    vertices.LoadFromBytes(test::MapDump({"1,2,3"}));
    EXPECT_EQ(LocatorCountText(BuildLocatorMap(vertices)), "1 locator");
    EXPECT_EQ(NextNotDrawn(BuildLocatorMap(vertices), -1), -1);
    vertices.LoadFromBytes(test::MapDump({"1,2,3", "4,5,6"}));
    EXPECT_EQ(LocatorCountText(BuildLocatorMap(vertices)), "2 locators");
}

TEST(LocatorAtLine, FindsTheLocatorWhoseLinesHoldTheLine)
{
    MemoryTextView vertices;
    vertices.LoadFromBytes(test::MapDump({"1,2,3", "bad", "4,5,6"}));
    const LocatorMap map = BuildLocatorMap(vertices);
    for (int vertex = 0; vertex < 3; ++vertex)
        for (int line = test::HeaderLine(vertex); line <= test::HeaderLine(vertex) + 4; ++line)
            EXPECT_EQ(LocatorAtLine(map, line), vertex) << line;
    // Before the first header, after the last, and nonsense.
    for (const int line : {-1, 0, test::HeaderLine(2) + 5, 1000})
        EXPECT_EQ(LocatorAtLine(map, line), -1) << line;
    // A line between two locators belongs to neither.
    vertices.LoadFromBytes(test::MapDump({"1,2,3"}) + "end\r\n" + std::string(kLocatorHeader) + "\r\n\r\n\r\n\r\n4,5,6\r\n");
    const LocatorMap gap = BuildLocatorMap(vertices);
    EXPECT_EQ(LocatorAtLine(gap, 5), 0);
    EXPECT_EQ(LocatorAtLine(gap, 6), -1);
    EXPECT_EQ(LocatorAtLine(gap, 7), 1);
    EXPECT_EQ(LocatorAtLine(LocatorMap{}, 0), -1);
}

TEST(SplitCoordinates, CutsAtCommasAndTrims)
{
    EXPECT_EQ(SplitCoordinates("  1.50 ,\t-2,3e1 , 9"), (std::array<std::string_view, 3>{"1.50", "-2", "3e1"}));
    EXPECT_EQ(SplitCoordinates("7"), (std::array<std::string_view, 3>{"7", "", ""}));
}

LocatorMap MapOf(const std::vector<std::string>& coordinateLines)
{
    MemoryTextView vertices;
    vertices.LoadFromBytes(test::MapDump(coordinateLines));
    return BuildLocatorMap(vertices);
}

TEST(WidestProjection, PicksThePairThatSpreadsWidest)
{
    EXPECT_EQ(ProjectionAxes(Projection::XY), (std::array<int, 2>{0, 1}));
    EXPECT_EQ(ProjectionAxes(Projection::XZ), (std::array<int, 2>{0, 2}));
    EXPECT_EQ(ProjectionAxes(Projection::ZY), (std::array<int, 2>{2, 1}));
    EXPECT_EQ(WidestProjection(MapOf({"0,0,0", "10,1,20"})), Projection::XZ);
    EXPECT_EQ(WidestProjection(MapOf({"0,0,0", "1,10,20"})), Projection::ZY);
    EXPECT_EQ(WidestProjection(MapOf({"0,0,0", "5,4,1"})), Projection::XY);
    // A flat dump: the area is zero everywhere, the longer extent wins.
    EXPECT_EQ(WidestProjection(MapOf({"0,0,0", "0,3,9"})), Projection::ZY);
    // Spans near the largest double do not overflow into a tie.
    EXPECT_EQ(WidestProjection(MapOf({"-1e308,0,-1e308", "1e308,1,1e308"})), Projection::XZ);
    for (const auto& lines : {std::vector<std::string>{}, {"bad"}, {"1,2,3"}, {"1,2,3", "1,2,3"}})
        EXPECT_EQ(WidestProjection(MapOf(lines)), Projection::XY);
}

// Every drawn point of the view lies inside the plot, margin pixels in.
void ExpectAllInside(const LocatorMap& map, Projection projection, const MapView& view, double margin)
{
    ASSERT_TRUE(std::isfinite(view.scale) && view.scale > 0);
    const QRectF inner = kPlot.adjusted(margin - 0.01, margin - 0.01, 0.01 - margin, 0.01 - margin);
    for (int vertex = 0; vertex < map.LocatorCount(); ++vertex)
        if (const auto at = VertexPosition(map, projection, view, kPlot, vertex)) {
            EXPECT_TRUE(inner.contains(*at)) << vertex << " at " << at->x() << ", " << at->y();
        }
}

TEST(FitView, ShowsEveryPointCentredWhateverTheSpread)
{
    const std::vector<std::vector<std::string>> dumps = {
        {"0,0,0", "10,5,-20", "-3,2,4"},
        {"1e30,-1e30,0", "-1e30,1e30,5"},
        {"-1.7e308,1.7e308,0", "1.7e308,-1.7e308,0"},
        {"1e-300,0,0", "2e-300,1,0"},
    };
    for (const auto& dump : dumps) {
        const LocatorMap map = MapOf(dump);
        for (const Projection p : kProjections)
            ExpectAllInside(map, p, FitView(map, p, kPlot, 20), 20);
    }
    // The widest axis fills the plot, the middle of the spread is its centre.
    const LocatorMap map = MapOf({"0,0,0", "10,5,0"});
    const MapView view = FitView(map, Projection::XY, kPlot, 20);
    EXPECT_DOUBLE_EQ(view.scale, 36);
    EXPECT_EQ(ToScreen(view, kPlot, 5, 2.5), kPlot.center());
}

TEST(FitView, DegenerateDumpsAreCentredWithoutDividingByZero)
{
    for (const auto& dump : std::vector<std::vector<std::string>>{
             {"3,4,5"}, {"3,4,5", "3,4,5", "3,4,5"}, {"1e30,1e30,1e30"}, {"0,0,0"}, {"3,4,5", "3,9,5"}}) {
        const LocatorMap map = MapOf(dump);
        for (const Projection p : kProjections) {
            const MapView view = FitView(map, p, kPlot, 20);
            ExpectAllInside(map, p, view, 20);
            const auto at = VertexPosition(map, p, view, kPlot, 0);
            // Centred along every axis on which all points agree.
            const auto [h, v] = ProjectionAxes(p);
            if (map.low[h] == map.high[h]) {
                EXPECT_DOUBLE_EQ(at->x(), kPlot.center().x());
            }
            if (map.low[v] == map.high[v]) {
                EXPECT_DOUBLE_EQ(at->y(), kPlot.center().y());
            }
        }
    }
    for (const auto& dump : std::vector<std::vector<std::string>>{{}, {"bad"}}) {
        const MapView view = FitView(MapOf(dump), Projection::XY, kPlot, 20);
        EXPECT_TRUE(std::isfinite(view.scale) && view.scale > 0);
    }
    // A plot with no room left still gives a usable scale.
    EXPECT_GT(FitView(MapOf({"0,0,0", "1,1,1"}), Projection::XY, QRectF(0, 0, 10, 10), 20).scale, 0);
}

TEST(MapView, ZoomKeepsTheAnchorAndPanFollowsThePointer)
{
    const MapView view{5, -2, 10};
    const QPointF anchor(300, 70);
    const MapView zoomed = ZoomedView(view, kPlot, anchor, 37);
    EXPECT_EQ(zoomed.scale, 37);
    // The world position under the anchor is the same before and after.
    const auto world = [](const MapView& v, QPointF at) {
        return QPointF(v.centerH + (at.x() - kPlot.center().x()) / v.scale,
                       v.centerV - (at.y() - kPlot.center().y()) / v.scale);
    };
    EXPECT_NEAR(world(zoomed, anchor).x(), world(view, anchor).x(), 1e-12);
    EXPECT_NEAR(world(zoomed, anchor).y(), world(view, anchor).y(), 1e-12);
    const QPointF before = ToScreen(view, kPlot, 1, 1);
    const QPointF after = ToScreen(PannedView(view, {15, -4}), kPlot, 1, 1);
    EXPECT_NEAR(after.x() - before.x(), 15, 1e-9);
    EXPECT_NEAR(after.y() - before.y(), -4, 1e-9);
    // Scales that are no scale leave the view alone.
    for (const double bad : {0.0, -1.0, std::numeric_limits<double>::infinity()})
        EXPECT_EQ(ZoomedView(view, kPlot, anchor, bad).scale, view.scale);
}

TEST(HitTest, FindsTheNearestDrawnPointWithinTheRadius)
{
    const LocatorMap map = MapOf({"0,0,0", "nope", "10,0,0", "10,0,5", "0.1,0,0"});
    const MapView view = FitView(map, Projection::XY, kPlot, 20);
    const QPointF at0 = *VertexPosition(map, Projection::XY, view, kPlot, 0);
    const QPointF at2 = *VertexPosition(map, Projection::XY, view, kPlot, 2);
    EXPECT_EQ(HitTest(map, Projection::XY, view, kPlot, at2 + QPointF(3, -3), 6), 2);
    EXPECT_EQ(HitTest(map, Projection::XY, view, kPlot, at2 + QPointF(6, 6), 6), -1);
    // 2 and 3 share their place in x-y: the lower number wins; in x-z they part.
    EXPECT_EQ(HitTest(map, Projection::XY, view, kPlot, at2, 6), 2);
    // Vertex 4 lies 3.6 pixels right of vertex 0.
    EXPECT_EQ(HitTest(map, Projection::XY, view, kPlot, at0 + QPointF(3, 0), 6), 4);
    EXPECT_EQ(HitTest(map, Projection::XY, view, kPlot, at0, 6), 0);
    EXPECT_EQ(HitTest(MapOf({}), Projection::XY, view, kPlot, at0, 6), -1);
}

TEST(AxisTicks, RoundValuesWithDistinctTexts)
{
    const auto texts = [](double low, double high, int count) {
        std::vector<std::string> out;
        for (const AxisTick& t : AxisTicks(low, high, count))
            out.push_back(t.text);
        return out;
    };
    EXPECT_EQ(texts(-0.3, 10.2, 5), (std::vector<std::string>{"0", "5", "10"}));
    EXPECT_EQ(texts(-1.05, 1.05, 5), (std::vector<std::string>{"-1.0", "-0.5", "0.0", "0.5", "1.0"}));
    EXPECT_EQ(texts(-2e30, 2e30, 4), (std::vector<std::string>{"-2e+30", "-1e+30", "0", "1e+30", "2e+30"}));
    // Far from zero, the texts still tell neighbouring ticks apart.
    const auto far = texts(1e30, 1e30 + 3e15, 3);
    EXPECT_GE(far.size(), 3u);
    EXPECT_EQ(std::set<std::string>(far.begin(), far.end()).size(), far.size());
    // Steps below the values' precision: few ticks, each distinct, and no hang.
    const auto fine = AxisTicks(1e30, std::nextafter(1e30, 2e30), 8);
    EXPECT_LE(fine.size(), 10u);
    for (std::size_t i = 1; i < fine.size(); ++i)
        EXPECT_LT(fine[i - 1].value, fine[i].value);
    for (const auto& [low, high] : std::vector<std::pair<double, double>>{
             {1, 1}, {2, 1}, {-1.7e308, 1.7e308}, {0, std::numeric_limits<double>::quiet_NaN()}})
        EXPECT_TRUE(AxisTicks(low, high, 5).empty()) << low << " " << high;
}

// The sets of ticks whose texts keep the gap between them, the most ticks
// first, and with every other text left out only where fewer than three
// fit otherwise; fewer pixels or longer texts give fewer, never two whose
// texts meet; the last set has one tick or none.
TEST(SpacedTicks, SetsWhoseTextsKeepApartTheMostFirst)
{
    const auto sixPerCharacter = [](const std::string& text) { return 6.0 * static_cast<double>(text.size()); };
    struct Case {
        double low, high, length;
        std::size_t least, most;  // values in the first set
    };
    const Case cases[] = {
        {-35, 35, 230, 3, 7},  // the narrow map of the bench dump: -20, 0, 20 at least
        {-35, 35, 600, 7, 15},
        {0.0001, 0.0004, 230, 3, 4},
        {123456.5, 123457.5, 230, 2, 3},
        {-35, 35, 40, 1, 1},
        {-43e30, 43e30, 243, 5, 5},
        {-43e30, 43e30, 200, 3, 3},  // -4e+31, 0 and 4e+31 on five ticks
        {-35, 35, 0, 0, 0},
        {1, 1, 300, 0, 0},
    };
    for (const Case& c : cases) {
        const auto sets = SpacedTicks(c.low, c.high, c.length, sixPerCharacter, 16);
        ASSERT_FALSE(sets.empty());
        const auto values = std::count_if(sets.front().begin(), sets.front().end(),
                                          [](const AxisTick& tick) { return !tick.text.empty(); });
        EXPECT_GE(static_cast<std::size_t>(values), c.least) << c.low << " " << c.length;
        EXPECT_LE(static_cast<std::size_t>(values), c.most) << c.low << " " << c.length;
        EXPECT_LE(sets.back().size(), 1u) << c.low << " " << c.length;
        for (std::size_t k = 0; k < sets.size(); ++k) {
            // Neighbouring texts keep apart; a tick without one stands between two with one.
            std::vector<AxisTick> labelled;
            for (const AxisTick& tick : sets[k])
                if (!tick.text.empty())
                    labelled.push_back(tick);
            EXPECT_GE(2 * labelled.size() + 1, sets[k].size()) << c.low << " " << c.length;
            for (std::size_t i = 1; i < labelled.size(); ++i) {
                const double apart = (labelled[i].value - labelled[i - 1].value) / (c.high - c.low) * c.length;
                EXPECT_GE(apart, std::max(sixPerCharacter(labelled[i].text), sixPerCharacter(labelled[i - 1].text)) + 16)
                    << c.low << " " << c.length << " " << labelled[i].text;
            }
        }
    }
}

TEST(LabelSpace, RefusesOverlapsAndLabelsOutsideTheArea)
{
    LabelSpace space(QRectF(0, 0, 100, 50), 3);
    EXPECT_TRUE(space.Claim(QRectF(10, 10, 20, 10)));
    EXPECT_FALSE(space.Claim(QRectF(25, 15, 20, 10)));
    EXPECT_TRUE(space.Claim(QRectF(40, 10, 20, 10)));
    EXPECT_TRUE(space.Claim(QRectF(25, 30, 20, 10)));  // the refused one claimed nothing
    EXPECT_FALSE(space.Claim(QRectF(90, 10, 20, 10)));
    EXPECT_FALSE(space.Claim(QRectF(-1, 40, 5, 5)));
    // What is blocked (a point) refuses labels too; blocking outside is harmless.
    space.Block(QRectF(70, 35, 4, 4));
    space.Block(QRectF(-10, -10, 2, 2));
    EXPECT_FALSE(space.Claim(QRectF(65, 30, 10, 10)));
    EXPECT_TRUE(space.Claim(QRectF(80, 30, 10, 10)));
}

}  // namespace
}  // namespace orvinel
