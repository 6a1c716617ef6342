/*
 * Checks the map painter by rules rather than stored pictures: where a PointLayer puts vertex
 * numbers, when it draws again, and how LayOutAxes places axis values and names. MapAt builds maps
 * from plain positions, and with kView and kPlot a world point (x, y) lands at pixel (200 + x, 150
 * - y). Each test loops over named cases and streams the name into every expectation, so a failure
 * says which case broke. Sizes follow the application font, so the checks compare against its
 * metrics rather than fixed pixel counts.
 */
#include "map/MapPainter.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetricsF>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace orvinel {
namespace {

// One pixel per world unit around the world's origin, which is the plot's
// centre; vertical values grow upwards.
const QRectF kPlot(0, 0, 400, 300);
const MapView kView{0, 0, 1};

// Builds a map whose locator k sits at positions[k] with z at zero, writing each coordinate as
// text the way a dump holds it; std::to_string gives six decimals, so -99.8 becomes "-99.800000".
// Every text is pushed into reserved storage before any locator takes it, so the strings do not
// move once locators refer to them.
LocatorMap MapAt(const std::vector<QPointF>& positions)
{
    std::vector<Locator> locators;
    std::vector<std::string> texts;
    texts.reserve(2 * positions.size());
    for (const QPointF& at : positions) {
        texts.push_back(std::to_string(at.x()));
        texts.push_back(std::to_string(at.y()));
    }
    for (std::size_t k = 0; k < positions.size(); ++k)
        locators.push_back({static_cast<int>(k), 0, 0, texts[2 * k], texts[2 * k + 1], "0"});
    return BuildLocatorMap(locators);
}

// Gives the vertices in the order the layer placed their numbers, which the tests read as
// placement priority: the marked vertex first, then the rest ascending.
std::vector<int> NumberedVertices(const PointLayer& layer)
{
    std::vector<int> vertices;
    for (const PointLayer::Number& number : layer.Numbers())
        vertices.push_back(number.vertex);
    return vertices;
}

// Numbers stand in the plot, apart from each other and off every point but
// the marked one's, which is placed first; of points that share a pixel,
// only the lowest is numbered.
TEST(PointLayer, NumbersLowerVerticesFirstWhereTheyCoverNothing)
{
    const QFont font = QApplication::font();
    // Every number box must be exactly one line of this font high.
    const double height = QFontMetricsF(font).height();
    struct Case {
        const char* name;
        std::vector<QPointF> positions;
        int marked;
        std::optional<std::vector<int>> numbered;  // nothing: not checked
    };
    // Fifty points on one spot, so only the lowest of them, vertex 0, or the marked one may be
    // numbered; vertex 51 stands far away and is always numbered.
    std::vector<QPointF> crowd(50, QPointF(-100, 0));
    crowd.emplace_back(-99.8, -0.3);  // on the same pixel
    crowd.emplace_back(100, -50);
    // Vertex 1 stands where the numbers of vertex 0, marked or not, go.
    const std::vector<QPointF> underNumber = {{0, 0}, {11.5, 11.5}};
    // In "at the edge", (195, 0) lands at pixel x 395 and (0, 145) at pixel y 5, too near the
    // plot's right and top edges for a number box to fit inside, so no number is placed. A marked
    // value of -1 marks no vertex.
    const Case cases[] = {
        {"apart", {{-150, 100}, {0, 0}, {120, -80}, {50, 60}}, -1, std::vector{0, 1, 2, 3}},
        {"apart, one marked", {{-150, 100}, {0, 0}, {120, -80}, {50, 60}}, 2, std::vector{2, 0, 1, 3}},
        {"crowded", crowd, -1, std::vector{0, 51}},
        {"crowded, one marked", crowd, 30, std::vector{30, 51}},
        {"on another's number", underNumber, -1, std::vector{1}},
        {"on the marked number", underNumber, 0, std::nullopt},
        {"at the edge", {{195, 0}, {0, 145}}, -1, std::vector<int>{}},
    };
    for (const Case& c : cases) {
        const LocatorMap map = MapAt(c.positions);
        PointLayer layer;
        layer.Update(map, Projection::XY, kView, kPlot, 1, font, c.marked);
        // For "on the marked number" the list is left open; the check after the loop covers that
        // case.
        if (c.numbered) {
            EXPECT_EQ(NumberedVertices(layer), *c.numbered) << c.name;
        }
        const auto& numbers = layer.Numbers();
        for (std::size_t i = 0; i < numbers.size(); ++i) {
            EXPECT_TRUE(kPlot.contains(numbers[i].box)) << c.name;
            EXPECT_NEAR(numbers[i].box.height(), height, 1e-9) << c.name;
            for (std::size_t j = 0; j < i; ++j)
                EXPECT_FALSE(numbers[i].box.intersects(numbers[j].box)) << c.name << " " << i << " " << j;
            // Only the marked vertex's number may stand on a point, which the "on the marked
            // number" case relies on.
            if (numbers[i].vertex == c.marked)
                continue;
            for (int k = 0; k < map.LocatorCount(); ++k)
                EXPECT_FALSE(numbers[i].box.contains(*VertexPosition(map, Projection::XY, kView, kPlot, k)))
                    << c.name << ": number of " << numbers[i].vertex << " on " << k;
        }
    }
    // The marked number is placed, standing on vertex 1.
    PointLayer layer;
    // World (11.5, 11.5) is pixel (211.5, 138.5), up and right of vertex 0 at the centre, where
    // its number goes; the marked number must be placed even though it covers vertex 1.
    layer.Update(MapAt(underNumber), Projection::XY, kView, kPlot, 1, font, 0);
    ASSERT_FALSE(layer.Numbers().empty());
    EXPECT_EQ(layer.Numbers().front().vertex, 0);
    EXPECT_TRUE(layer.Numbers().front().box.contains(kPlot.center() + QPointF(11.5, -11.5)));
}

// A layer draws its points again only for another view, and its numbers
// again only for another mark; what it shows then is what a fresh layer
// shows.
TEST(PointLayer, DrawsAgainOnlyWhatChanged)
{
    const QFont font = QApplication::font();
    const LocatorMap map = MapAt({{-150, 100}, {0, 0}, {120, -80}, {50, 60}});
    const LocatorMap other = MapAt({{10, 10}, {-100, -20}});
    PointLayer layer;
    // The first Update draws and reports true, while the same arguments again report false.
    EXPECT_TRUE(layer.Update(map, Projection::XY, kView, kPlot, 1, font, -1));
    EXPECT_FALSE(layer.Update(map, Projection::XY, kView, kPlot, 1, font, -1));
    // A new mark also reports false, yet the numbers are laid out again with vertex 2 first, so
    // the return value tells only whether the points were drawn again.
    EXPECT_FALSE(layer.Update(map, Projection::XY, kView, kPlot, 1, font, 2));
    EXPECT_EQ(layer.Numbers().front().vertex, 2);
    struct Step {
        const char* name;
        const LocatorMap& map;
        Projection projection;
        MapView view;
        QRectF plot;
        qreal ratio;
        bool invalidate;
    };
    // Each step changes one argument from the step before; the map step keeps ratio 2 from the
    // ratio step so that only the map differs, and the map change is announced through Invalidate.
    const Step steps[] = {
        {"projection", map, Projection::XZ, kView, kPlot, 1, false},
        {"pan", map, Projection::XY, {3, 0, 1}, kPlot, 1, false},
        {"zoom", map, Projection::XY, {0, 0, 1.5}, kPlot, 1, false},
        {"plot", map, Projection::XY, kView, kPlot.adjusted(0, 0, -20, 0), 1, false},
        {"ratio", map, Projection::XY, kView, kPlot, 2, false},
        {"map", other, Projection::XY, kView, kPlot, 2, true},
    };
    for (const Step& step : steps) {
        if (step.invalidate)
            layer.Invalidate();
        EXPECT_TRUE(layer.Update(step.map, step.projection, step.view, step.plot, step.ratio, font, 2)) << step.name;
        PointLayer fresh;
        fresh.Update(step.map, step.projection, step.view, step.plot, step.ratio, font, 2);
        // A layer updated step by step must end up with the same picture and the same numbers as
        // one built directly from the final arguments.
        EXPECT_EQ(layer.Picture(), fresh.Picture()) << step.name;
        EXPECT_EQ(NumberedVertices(layer), NumberedVertices(fresh)) << step.name;
    }
}

// Around the plot, at the sizes the map is shown at and for spreads from
// tiny to huge and far from zero: at least three values along each axis,
// each at its tick, inside the canvas, none over another or over a name.
TEST(LayOutAxes, ThreeValuesOrMoreAndNoneOverAnotherOrAName)
{
    const QFont font = QApplication::font();
    const std::pair<const char*, std::vector<Locator>> spreads[] = {
        {"bench dump", {{0, 0, 0, "-12.5", "-9", "0"}, {1, 0, 0, "12.4875", "0", "113.75"}}},
        {"small dump", {{0, 0, 0, "-4.5", "0.001", "-5"}, {1, 0, 0, "10", "4", "20"}}},
        {"tiny", {{0, 0, 0, "0.0001", "-0.00002", "3"}, {1, 0, 0, "0.0004", "0.00003", "3.000001"}}},
        {"huge", {{0, 0, 0, "-2e30", "1e29", "-5e31"}, {1, 0, 0, "3e30", "7e29", "5e31"}}},
        {"far from zero", {{0, 0, 0, "123456.5", "-98765.25", "5000"}, {1, 0, 0, "123457.5", "-98764.5", "5001"}}},
    };
    for (const auto& [name, locators] : spreads)
        for (const QSize size : {QSize(340, 380), QSize(628, 460), QSize(1200, 900)})
            for (const Projection projection : kProjections) {
                const LocatorMap map = BuildLocatorMap(locators);
                const QRectF canvas(QPointF(0, 0), size);
                // The plot area is carved from the canvas using the font metrics, and the view is
                // fitted to both locators with kFitMargin, as the application shows the map.
                const QRectF plot = MapPlotArea(canvas, QFontMetricsF(font));
                const MapView view = FitView(map, projection, plot, kFitMargin);
                const AxesLayout axes = LayOutAxes(canvas, plot, view, projection, font);
                const std::string label = std::string(name) + " " + std::to_string(size.width()) + " " +
                                          std::to_string(static_cast<int>(projection));
                std::vector<QRectF> boxes = {axes.horizontalName.box, axes.verticalName.box};
                // Values of each axis are checked on their own, but the boxes of all shown values
                // from both axes go into one list for the overlap check below.
                for (const auto& [values, horizontal] : {std::pair(&axes.horizontal, true), {&axes.vertical, false}}) {
                    int shown = 0;
                    for (const AxisLabel& value : *values) {
                        if (value.text.isEmpty()) {  // a tick without a value
                            EXPECT_FALSE(value.shown) << label;
                            continue;
                        }
                        // Projecting the parsed text with both coordinates at the tick value ties
                        // the text to its position; only the component along this axis is
                        // compared, within 0.01 pixel.
                        const double tick = value.text.toDouble();
                        const QPointF at = ToScreen(view, plot, tick, tick);
                        EXPECT_NEAR(horizontal ? at.x() : at.y(), value.at, 0.01) << label;
                        // Its box spans its tick.
                        EXPECT_LE(horizontal ? value.box.left() : value.box.top(), value.at) << label;
                        EXPECT_GE(horizontal ? value.box.right() : value.box.bottom(), value.at) << label;
                        // Hidden values must still span their tick but neither count towards the
                        // three nor join the overlap check.
                        if (!value.shown)
                            continue;
                        ++shown;
                        boxes.push_back(value.box);
                    }
                    EXPECT_GE(shown, 3) << label << (horizontal ? " horizontal" : " vertical");
                }
                // Boxes hold both axis names first, then the shown values, so every pair among
                // names and values is tested once.
                for (std::size_t i = 0; i < boxes.size(); ++i) {
                    EXPECT_TRUE(canvas.contains(boxes[i])) << label << " " << i;
                    for (std::size_t j = 0; j < i; ++j)
                        EXPECT_FALSE(boxes[i].intersects(boxes[j])) << label << " " << i << " " << j;
                }
                // Each axis name is the single letter of the projection's first or second axis.
                EXPECT_EQ(axes.horizontalName.text, QString(QChar(AxisName(ProjectionAxes(projection)[0])))) << label;
                EXPECT_EQ(axes.verticalName.text, QString(QChar(AxisName(ProjectionAxes(projection)[1])))) << label;
            }
}

}  // namespace
}  // namespace orvinel
