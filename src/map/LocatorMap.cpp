/*
 * Turns scanned locators into a map of points in three dimensions with their bounds, and holds the
 * arithmetic that draws it: choosing a projection, fitting, zooming and panning a view, hit tests,
 * axis ticks and a grid for placing labels. A large text is cut into pieces at line starts and
 * scanned in parallel, each piece counting lines from its own start; the merge shifts each piece's
 * lines by those of the pieces before it and joins bounds and not-drawn counts. A locator whose
 * coordinates do not all parse keeps a NaN position and counts as not drawn. Every point, drawn or
 * not, stays at its vertex's index.
 */
#include "LocatorMap.h"

#include "util/BackgroundTask.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdint>
#include <exception>
#include <limits>
#include <stdexcept>
#include <thread>

namespace orvinel {

namespace {
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Half the extent of each axis, and its middle, without overflow for values
// near the largest double.
double HalfSpan(const LocatorMap& map, int axis)
{
    // Halving before subtracting keeps the result finite: with low -1.5e308 and high 1.5e308, high
    // - low overflows to infinity, while 0.75e308 + 0.75e308 = 1.5e308 does not.
    return map.high[axis] * 0.5 - map.low[axis] * 0.5;
}

double Middle(const LocatorMap& map, int axis)
{
    return map.low[axis] * 0.5 + map.high[axis] * 0.5;
}

// The pixels per unit that show halfSpan either side of the middle in
// available pixels; nothing when the span is empty or too small to divide by.
std::optional<double> ScaleFor(double available, double halfSpan)
{
    // Written negated so that a NaN span also gives nothing.
    if (!(halfSpan > 0))
        return std::nullopt;
    // 400 pixels across a half span of 50 units gives 400 / 2 / 50 = 4 pixels per unit.
    const double scale = available / 2 / halfSpan;  // 2 * halfSpan may overflow
    if (!std::isfinite(scale) || !(scale > 0))
        return std::nullopt;
    return scale;
}

// A piece of a text beginning at a line's start, seen through the line rules
// without a copy, so that the scan can run on it alone.
class TextPiece final : public TextView {
public:
    explicit TextPiece(std::string_view text) : text_(text) {}

protected:
    std::string_view StoredText() const override { return text_; }
    // The scan only reads; any write through the line rules throws.
    void StoreReplace(std::string_view) override { throw std::logic_error("a text piece is read only"); }
    void StoreAppend(std::string_view) override { throw std::logic_error("a text piece is read only"); }

private:
    std::string_view text_;
};

// Text is cut into pieces of this size, give or take a locator.
constexpr std::size_t kPieceBytes = std::size_t{1} << 20;
constexpr unsigned kMostWorkers = 4;

LocatorMap UnboundedMap()
{
    LocatorMap map;
    // Bounds start inverted, so the first drawn point's coordinates replace them through min and
    // max without a flag.
    map.low.fill(std::numeric_limits<double>::infinity());
    map.high.fill(-std::numeric_limits<double>::infinity());
    return map;
}

// Adds the locators' points to map, their lines lineOffset further down,
// and widens its bounds to every drawn position.
void AddLocators(const std::vector<Locator>& locators, int lineOffset, LocatorMap& map)
{
    for (const Locator& l : locators) {
        MapPoint point{{kNaN, kNaN, kNaN}, l.headerLine + lineOffset, l.coordinateLine + lineOffset};
        const auto x = ParseCoordinate(l.x);
        // Each coordinate is parsed only if the one before it parsed; a point that fails is still
        // added, with a NaN position, so indices keep matching vertex numbers.
        const auto y = x ? ParseCoordinate(l.y) : std::nullopt;
        const auto z = y ? ParseCoordinate(l.z) : std::nullopt;
        if (z) {
            point.position = {*x, *y, *z};
            for (int axis = 0; axis < 3; ++axis) {
                map.low[axis] = std::min(map.low[axis], point.position[axis]);
                map.high[axis] = std::max(map.high[axis], point.position[axis]);
            }
        } else {
            ++map.notDrawn;
        }
        map.points.push_back(point);
    }
}

// Bounds of nothing drawn are zero.
LocatorMap Finished(LocatorMap map)
{
    // Otherwise a map with nothing drawn would keep infinite, inverted bounds.
    if (map.DrawnCount() == 0) {
        map.low.fill(0);
        map.high.fill(0);
    }
    return map;
}

// One piece's points, lines counted from the piece's start.
struct ScannedPiece {
    LocatorMap map = UnboundedMap();
    int lines = 0;
};

ScannedPiece ScanPiece(std::string_view text)
{
    const TextPiece piece(text);
    ScannedPiece scanned;
    const std::vector<Locator> locators = ScanLocators(piece);
    scanned.map.points.reserve(locators.size());
    AddLocators(locators, 0, scanned.map);
    // The piece's own line count, added to the offset of every piece after it.
    scanned.lines = piece.Count();
    return scanned;
}

}  // namespace

LocatorMap BuildLocatorMap(const std::vector<Locator>& locators)
{
    LocatorMap map = UnboundedMap();
    map.points.reserve(locators.size());
    AddLocators(locators, 0, map);
    return Finished(std::move(map));
}

LocatorMap BuildLocatorMap(const TextView& vertices)
{
    const unsigned cores = std::thread::hardware_concurrency();
    // hardware_concurrency may report 0; the clamp makes that one worker and caps the count at
    // kMostWorkers.
    return BuildLocatorMap(vertices.View(), kPieceBytes, static_cast<int>(std::clamp(cores, 1u, kMostWorkers)));
}

LocatorMap BuildLocatorMap(std::string_view text, std::size_t pieceBytes, int workers)
{
    const std::vector<std::size_t> starts = ScanPieceStarts(text, pieceBytes);
    std::vector<ScannedPiece> pieces(starts.size());
    // Each worker takes the next piece not taken yet; this thread is one.
    std::atomic<std::size_t> next{0};
    // The atomic increment hands each index to exactly one worker, and each worker writes only its
    // own slot of pieces, so no lock is needed and results stay in text order whatever order they
    // finish in.
    const auto work = [&] {
        for (std::size_t i = next++; i < starts.size(); i = next++) {
            const std::size_t end = i + 1 < starts.size() ? starts[i + 1] : text.size();
            pieces[i] = ScanPiece(text.substr(starts[i], end - starts[i]));
        }
    };
    std::vector<BackgroundTask<void>> helpers;
    // With four workers and two pieces, min(4, 2) - 1 = 1 helper runs beside this thread; workers
    // below one count as one.
    const std::size_t helperCount = std::min<std::size_t>(std::max(workers, 1), starts.size()) - 1;
    for (std::size_t k = 0; k < helperCount; ++k)
        helpers.emplace_back(work);
    std::exception_ptr failure;
    try {
        // Every helper is waited for even after a failure, so none outlives the text and the
        // pieces it writes to; the first failure caught, this thread's before any helper's, is
        // rethrown afterwards.
        work();
    } catch (...) {
        failure = std::current_exception();
    }
    for (BackgroundTask<void>& helper : helpers) {
        try {
            helper.Get();
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    }
    if (failure)
        std::rethrow_exception(failure);

    LocatorMap map = UnboundedMap();
    std::size_t count = 0;
    for (const ScannedPiece& piece : pieces)
        count += piece.map.points.size();
    map.points.reserve(count);
    int lineOffset = 0;
    for (const ScannedPiece& piece : pieces) {
        for (MapPoint point : piece.map.points) {
            point.headerLine += lineOffset;
            point.coordinateLine += lineOffset;
            map.points.push_back(point);
        }
        map.notDrawn += piece.map.notDrawn;
        for (int axis = 0; axis < 3; ++axis) {
            map.low[axis] = std::min(map.low[axis], piece.map.low[axis]);
            map.high[axis] = std::max(map.high[axis], piece.map.high[axis]);
        }
        lineOffset += piece.lines;
    }
    return Finished(std::move(map));
}

int NextNotDrawn(const LocatorMap& map, int after)
{
    const int count = map.LocatorCount();
    if (map.notDrawn == 0 || count == 0)
        return -1;
    // The search starts just after after, wrapping past the end, and tests after itself last; an
    // after out of range starts at 0. With five locators, after 3 and only 1 not drawn, it checks
    // 4, 0, 1 and returns 1.
    const int start = after < 0 || after >= count ? 0 : after + 1;
    for (int i = 0; i < count; ++i) {
        const int vertex = (start + i) % count;
        if (!map.points[vertex].Drawn())
            return vertex;
    }
    return -1;
}

std::string LocatorCountText(const LocatorMap& map)
{
    const int count = map.LocatorCount();
    if (count == 0)
        return "No locators";
    std::string text = std::to_string(count) + (count == 1 ? " locator" : " locators");
    if (map.notDrawn > 0)
        text += ", " + std::to_string(map.notDrawn) + " not drawn";
    return text;
}

int LocatorAtLine(const LocatorMap& map, int line)
{
    // Headers rise with the vertex number and no locator's lines hold
    // another's header, so the candidate is the last header at or above line.
    const auto after = std::upper_bound(map.points.begin(), map.points.end(), line,
                                        [](int l, const MapPoint& p) { return l < p.headerLine; });
    if (after == map.points.begin() || line > std::prev(after)->coordinateLine)
        return -1;
    return static_cast<int>(std::prev(after) - map.points.begin());
}

std::array<int, 2> ProjectionAxes(Projection projection)
{
    switch (projection) {
    case Projection::XZ:
        return {0, 2};
    case Projection::ZY:
        return {2, 1};
    case Projection::XY:
        break;
    }
    // Any other value falls back to XY.
    return {0, 1};
}

char AxisName(int axis)
{
    return static_cast<char>('x' + axis);
}

Projection WidestProjection(const LocatorMap& map)
{
    if (map.DrawnCount() == 0)
        return Projection::XY;
    std::array<double, 3> half{};
    for (int axis = 0; axis < 3; ++axis)
        half[axis] = HalfSpan(map, axis);
    const double widest = *std::max_element(half.begin(), half.end());
    // All points in one place: no projection is wider than another.
    if (!(widest > 0))
        return Projection::XY;
    // Compared relative to the widest axis, so areas of huge spans stay finite.
    Projection best = Projection::XY;
    double bestArea = -1;
    double bestExtent = -1;
    // The largest area wins, ties go to the larger sum, and equal ties to the earlier projection
    // in kProjections. Half spans of 10, 1 and 10 give XZ an area of 1 against 0.1 for XY and ZY.
    for (const Projection p : kProjections) {
        const auto [h, v] = ProjectionAxes(p);
        const double area = (half[h] / widest) * (half[v] / widest);
        const double extent = half[h] / widest + half[v] / widest;
        if (area > bestArea || (area == bestArea && extent > bestExtent)) {
            best = p;
            bestArea = area;
            bestExtent = extent;
        }
    }
    return best;
}

MapView FitView(const LocatorMap& map, Projection projection, const QRectF& plot, double margin)
{
    const auto [h, v] = ProjectionAxes(projection);
    // The margin may take the whole plot; at least one pixel is kept.
    const double width = std::max(plot.width() - 2 * margin, 1.0);
    const double height = std::max(plot.height() - 2 * margin, 1.0);
    MapView view{Middle(map, h), Middle(map, v), 1};
    const auto byWidth = ScaleFor(width, HalfSpan(map, h));
    const auto byHeight = ScaleFor(height, HalfSpan(map, v));
    // The smaller scale fits both axes; when one span is empty the other's scale alone is used.
    if (byWidth && byHeight)
        view.scale = std::min(*byWidth, *byHeight);
    else if (byWidth || byHeight)
        view.scale = byWidth ? *byWidth : *byHeight;
    else {
        // One point, or all in one place: a small square around it.
        const double half = 0.1 * std::max({1.0, std::abs(view.centerH), std::abs(view.centerV)});
        // A point at (500, 3) gets a half size of 50 units across the smaller side of the plot.
        view.scale = ScaleFor(std::min(width, height), half).value_or(1);
    }
    return view;
}

MapView ZoomedView(const MapView& view, const QRectF& plot, QPointF anchor, double scale)
{
    // The map point under anchor stays put. With anchor 100 pixels right of centre and scale going
    // from 2 to 4, centerH grows by 100 / 2 - 100 / 4 = 25, and the point 50 units right of the
    // old centre is 25 units right of the new one. Vertical offsets flip sign because screen y
    // grows downward.
    if (!std::isfinite(scale) || !(scale > 0))
        return view;
    const QPointF offset = anchor - plot.center();
    MapView zoomed = view;
    zoomed.centerH += offset.x() / view.scale - offset.x() / scale;
    zoomed.centerV -= offset.y() / view.scale - offset.y() / scale;
    zoomed.scale = scale;
    return zoomed;
}

MapView PannedView(const MapView& view, QPointF delta)
{
    MapView panned = view;
    // Dragging 20 pixels right at scale 2 moves the centre 10 units left, so the map follows the
    // pointer.
    panned.centerH -= delta.x() / view.scale;
    panned.centerV += delta.y() / view.scale;
    return panned;
}

QPointF ToScreen(const MapView& view, const QRectF& plot, double h, double v)
{
    // The difference first keeps precision when zoomed in far; products
    // first keep it finite for spans near the largest double.
    double dh = (h - view.centerH) * view.scale;
    if (!std::isfinite(dh))
        dh = h * view.scale - view.centerH * view.scale;
    double dv = (v - view.centerV) * view.scale;
    if (!std::isfinite(dv))
        dv = v * view.scale - view.centerV * view.scale;
    return plot.center() + QPointF(dh, -dv);
}

std::optional<QPointF> VertexPosition(const LocatorMap& map, Projection projection, const MapView& view,
                                      const QRectF& plot, int vertex)
{
    if (vertex < 0 || vertex >= map.LocatorCount() || !map.points[vertex].Drawn())
        return std::nullopt;
    const auto [h, v] = ProjectionAxes(projection);
    const auto& position = map.points[vertex].position;
    return ToScreen(view, plot, position[h], position[v]);
}

int HitTest(const LocatorMap& map, Projection projection, const MapView& view, const QRectF& plot, QPointF pos,
            double radius)
{
    const auto [h, v] = ProjectionAxes(projection);
    int best = -1;
    double bestDistance = radius * radius;
    for (int vertex = 0; vertex < map.LocatorCount(); ++vertex) {
        const MapPoint& p = map.points[vertex];
        if (!p.Drawn())
            continue;
        const QPointF d = ToScreen(view, plot, p.position[h], p.position[v]) - pos;
        const double distance = d.x() * d.x() + d.y() * d.y();
        // The search starts at the radius squared; equality counts only while nothing is found, so
        // a point exactly on the rim can be hit, a nearer one still wins, and equal distances go
        // to the lower vertex.
        if (distance < bestDistance || (best < 0 && distance <= bestDistance)) {
            best = vertex;
            bestDistance = distance;
        }
    }
    return best;
}

std::vector<AxisTick> AxisTicks(double low, double high, int maxTicks)
{
    std::vector<AxisTick> ticks;
    const double span = high - low;
    if (maxTicks < 1 || !std::isfinite(span) || !(span > 0))
        return ticks;
    // The step is the first of 1, 2 and 5 times a power of ten that reaches span / maxTicks, else
    // ten times that power. From 0 to 37 with five ticks asked, rough is 7.4 and the step 10,
    // giving 0, 10, 20 and 30.
    const double rough = span / maxTicks;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    double step = 10 * power;
    for (const double factor : {1.0, 2.0, 5.0})
        if (factor * power >= rough) {
            step = factor * power;
            break;
        }
    if (!std::isfinite(step) || !(step > 0))
        return ticks;

    // Fixed decimals for everyday magnitudes, otherwise enough significant
    // digits to tell one tick from the next.
    const int stepExponent = static_cast<int>(std::floor(std::log10(step) + 1e-9));
    const double largest = std::max(std::abs(low), std::abs(high));
    const bool fixed = largest < 1e6 && stepExponent >= -5;
    // Steps of 0.5 get one decimal and steps of 10 none; from 0 to 5e6 with a step of 1e6,
    // precision is 6 - 6 + 1 = 1 significant digit.
    const int precision = fixed ? std::max(0, -stepExponent)
                                : std::clamp(static_cast<int>(std::floor(std::log10(largest))) - stepExponent + 1, 1, 17);
    const double first = std::ceil(low / step);
    // Bounded by the tick count, and far from zero where first + i equals first,
    // neighbours that coincide are dropped, so nothing can run on.
    for (int i = 0; i <= maxTicks + 1; ++i) {
        double value = (first + i) * step;
        if (value > high)
            break;
        if (value == 0)
            value = 0;  // no "-0"
        if (!ticks.empty() && !(value > ticks.back().value))
            continue;
        char text[64];
        const auto result = fixed ? std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, precision)
                                  : std::to_chars(text, text + sizeof text, value, std::chars_format::general, precision);
        ticks.push_back({value, std::string(text, result.ptr)});
    }
    return ticks;
}

std::vector<std::vector<AxisTick>> SpacedTicks(double low, double high, double length,
                                               const std::function<double(const std::string&)>& extent, double gap)
{
    const double span = high - low;
    if (!(length > 0) || !std::isfinite(span) || !(span > 0))
        return {{}};
    // Whether the texts of every stride-th tick, from first on, keep their
    // distance.
    const auto fit = [&](const std::vector<AxisTick>& ticks, std::size_t first, std::size_t stride) {
        double longest = 0;
        double spacing = std::numeric_limits<double>::infinity();
        for (std::size_t i = first; i < ticks.size(); i += stride) {
            longest = std::max(longest, extent(ticks[i].text));
            if (i >= first + stride)
                spacing = std::min(spacing, (ticks[i].value - ticks[i - stride].value) / span * length);
        }
        return spacing >= longest + gap;
    };
    // Fewer asked for give the same ticks or a coarser step.
    std::vector<std::vector<AxisTick>> candidates;
    // 300 pixels with a gap of 10 try counts from 30 down to 2.
    const int most = static_cast<int>(std::clamp(length / std::max(gap, 1.0), 1.0, 1000.0));
    for (int count = most; count > 1; --count) {
        std::vector<AxisTick> ticks = AxisTicks(low, high, count);
        if (ticks.size() < 2)
            break;
        // A count that gives the same first tick and size as the last kept set adds nothing new.
        if (candidates.empty() || candidates.back().front().value != ticks.front().value ||
            candidates.back().size() != ticks.size())
            candidates.push_back(std::move(ticks));
    }
    // Sets whose every tick keeps its text and its distance come first, densest first; the set
    // from one tick asked is always appended last.
    std::vector<std::vector<AxisTick>> sets;
    for (const std::vector<AxisTick>& ticks : candidates)
        if (fit(ticks, 0, 1))
            sets.push_back(ticks);
    // When no set labels every tick, or the densest that does has fewer than three, sets labelling
    // every other tick are tried.
    if (sets.empty() || sets.front().size() < 3)
        for (std::vector<AxisTick> ticks : candidates) {
            // The even multiples of the step keep their texts.
            const double step = ticks[1].value - ticks[0].value;
            // Labels go on even multiples of the step: ticks 10, 20, 30 with step 10 start at an
            // odd multiple, so first is 1 and 20, 40 and so on keep their texts. Five ticks past
            // first leave at least three labelled.
            const std::size_t first = std::fmod(std::abs(std::round(ticks[0].value / step)), 2.0) == 0 ? 0 : 1;
            if (ticks.size() >= first + 5 && fit(ticks, first, 2)) {
                for (std::size_t i = 1 - first; i < ticks.size(); i += 2)
                    ticks[i].text.clear();
                sets.push_back(std::move(ticks));
            }
        }
    sets.push_back(AxisTicks(low, high, 1));
    return sets;
}

LabelSpace::LabelSpace(const QRectF& area, double cellSize) : area_(area), cell_(std::max(cellSize, 1.0))
{
    // An area of 100 by 45 with cells of 10 gives 10 columns and 5 rows; there is at least one of
    // each.
    columns_ = std::max(1, static_cast<int>(std::ceil(area.width() / cell_)));
    rows_ = std::max(1, static_cast<int>(std::ceil(area.height() / cell_)));
    taken_.assign(static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_), 0);
}

LabelSpace::Cells LabelSpace::CellsOf(const QRectF& rect) const
{
    const auto cell = [this](double offset, int count) {
        // Offsets outside the area clamp to its edge cells.
        return static_cast<int>(std::clamp(std::floor(offset / cell_), 0.0, count - 1.0));
    };
    return {cell(rect.left() - area_.left(), columns_), cell(rect.top() - area_.top(), rows_),
            cell(rect.right() - area_.left(), columns_), cell(rect.bottom() - area_.top(), rows_)};
}

bool LabelSpace::Claim(const QRectF& rect)
{
    // QRectF::contains for a rectangle of positive size, inline.
    if (!(rect.left() >= area_.left() && rect.right() <= area_.right() && rect.top() >= area_.top() &&
          rect.bottom() <= area_.bottom() && rect.width() > 0 && rect.height() > 0))
        return false;
    // Cells are coarse: two rectangles touching the same cell conflict even when they do not
    // overlap.
    const Cells cells = CellsOf(rect);
    for (int row = cells.top; row <= cells.bottom; ++row)
        for (int column = cells.left; column <= cells.right; ++column)
            if (taken_[static_cast<std::size_t>(row) * columns_ + column])
                return false;
    Block(rect);
    return true;
}

void LabelSpace::Block(const QRectF& rect)
{
    // Blocking needs only an overlap with the area; parts outside it fall on the edge cells.
    if (area_.intersects(rect))
        Block(CellsOf(rect));
}

void LabelSpace::Block(const Cells& cells)
{
    for (int row = cells.top; row <= cells.bottom; ++row)
        for (int column = cells.left; column <= cells.right; ++column)
            taken_[static_cast<std::size_t>(row) * columns_ + column] = 1;
}

}  // namespace orvinel
