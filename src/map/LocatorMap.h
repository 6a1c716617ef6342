#pragma once

#include "walk/LocatorCheck.h"
#include "walk/LocatorScan.h"

#include <QPointF>
#include <QRectF>

#include <array>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvinel {

// A locator as the map keeps it: its parsed position and where it stands in
// the vertex view. 32 bytes; the vertex number is its index in the map.
struct MapPoint {
    std::array<double, 3> position;  // x, y, z; all NaN when not drawn
    int headerLine = 0;              // 0-based line indexes in the vertex view
    int coordinateLine = 0;
    bool Drawn() const { return !std::isnan(position[0]); }
};

// Every locator of a vertex view, from the scan that Generate uses, so vertex
// numbers agree with the code. Holds no reference to the text.
struct LocatorMap {
    std::vector<MapPoint> points;  // index = vertex number
    int notDrawn = 0;              // locators with a coordinate that is no number
    // Per axis, the smallest and largest drawn coordinate; meaningful when
    // DrawnCount() > 0.
    std::array<double, 3> low{}, high{};

    int LocatorCount() const { return static_cast<int>(points.size()); }
    int DrawnCount() const { return LocatorCount() - notDrawn; }
};

LocatorMap BuildLocatorMap(const std::vector<Locator>& locators);
// The map of a vertex view: the same as that of ScanLocators(vertices), with
// a large text scanned in pieces of about a megabyte, several at a time.
LocatorMap BuildLocatorMap(const TextView& vertices);
// The same for a text seen through the line rules, cut into pieces of about
// pieceBytes, each scanned on its own by one of up to workers threads.
LocatorMap BuildLocatorMap(std::string_view text, std::size_t pieceBytes, int workers);

// "N locators" with ", M not drawn" when M > 0; "No locators" for none.
std::string LocatorCountText(const LocatorMap& map);
// The first vertex after `after` that is not drawn, going on from the start
// past the last; -1 when every one is drawn. after may be -1 (none).
int NextNotDrawn(const LocatorMap& map, int after);

// The vertex whose lines, header to coordinate line, contain the vertex-view
// line; -1 when none does.
int LocatorAtLine(const LocatorMap& map, int line);

// Which two axes a picture shows, horizontal then vertical (0 x, 1 y, 2 z).
enum class Projection { XY, XZ, ZY };
inline constexpr std::array<Projection, 3> kProjections = {Projection::XY, Projection::XZ, Projection::ZY};
std::array<int, 2> ProjectionAxes(Projection projection);
char AxisName(int axis);  // 'x', 'y' or 'z'
// The pair of axes whose drawn points spread widest (largest area, then
// largest extent); x-y when nothing is drawn.
Projection WidestProjection(const LocatorMap& map);

// Where the world lies on screen: the world position at the centre of the
// plot area and the pixels per world unit. Vertical values grow upwards.
struct MapView {
    double centerH = 0;
    double centerV = 0;
    double scale = 1;
};

// Shows every drawn point inside plot, margin pixels in from its edges,
// centred. Equal coordinates on an axis, a single point or none at all still
// give a finite, positive scale.
MapView FitView(const LocatorMap& map, Projection projection, const QRectF& plot, double margin);
// The same view at scale, with the world position under anchor kept there.
MapView ZoomedView(const MapView& view, const QRectF& plot, QPointF anchor, double scale);
// The view moved with the pointer by delta pixels.
MapView PannedView(const MapView& view, QPointF delta);

QPointF ToScreen(const MapView& view, const QRectF& plot, double h, double v);
// The screen position of a drawn vertex; nothing when it is not drawn or out
// of range.
std::optional<QPointF> VertexPosition(const LocatorMap& map, Projection projection, const MapView& view,
                                      const QRectF& plot, int vertex);

// The drawn vertex nearest to pos within radius pixels (the lowest number on
// a tie); -1 when none is that close.
int HitTest(const LocatorMap& map, Projection projection, const MapView& view, const QRectF& plot, QPointF pos,
            double radius);

// Round tick values (1, 2 or 5 times a power of ten) within [low, high], at
// most maxTicks of them, each with its text precise enough to tell
// neighbours apart.
struct AxisTick {
    double value;
    std::string text;
};
std::vector<AxisTick> AxisTicks(double low, double high, int maxTicks);
// The sets of ticks AxisTicks gives for [low, high] shown along length
// pixels whose texts, extent(text) pixels long each, keep at least gap
// pixels between neighbours, each of two ticks or more, from the finest
// step to the coarsest. When none of three or more ticks keeps the gap,
// there follow the sets that do with every other text left empty (a tick
// without a value; the even multiples of the step keep theirs). Last comes
// the set of one tick or none.
std::vector<std::vector<AxisTick>> SpacedTicks(double low, double high, double length,
                                               const std::function<double(const std::string&)>& extent, double gap);

// Claims rectangles on a grid of cells and refuses any that would overlap one
// claimed before, so labels that would cover each other are left out.
// Conservative: a rectangle takes every cell it touches.
class LabelSpace {
public:
    LabelSpace(const QRectF& area, double cellSize);
    // False, claiming nothing, when rect overlaps a claimed rectangle or
    // does not lie wholly inside the area.
    bool Claim(const QRectF& rect);
    // Marks the cells rect touches inside the area as taken, unchecked: for
    // what labels must not cover, such as the points.
    void Block(const QRectF& rect);

    // The same in two steps, for many rectangles whose edges repeat: the
    // cells a rectangle that meets the area touches (columns and rows, first
    // and last, clamped to the grid), and the marking of such cells.
    struct Cells {
        int left, top, right, bottom;
    };
    Cells CellsOf(const QRectF& rect) const;
    void Block(const Cells& cells);

private:

    QRectF area_;
    double cell_;
    int columns_ = 0;
    int rows_ = 0;
    std::vector<unsigned char> taken_;  // a byte a cell: quicker than bits
};

}  // namespace orvinel
