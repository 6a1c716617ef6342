#include "MapPainter.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace orvinel {

namespace {
const QColor kBackground(255, 255, 255);
const QColor kGrid(228, 232, 238);
const QColor kFrame(150, 150, 150);
const QColor kText(40, 40, 40);
const QColor kLabel(70, 70, 70);
const QColor kMark(210, 30, 30);
const QColor kLabelBackground(255, 255, 255, 220);
constexpr QRgb kPoint = 0xff1e50a0;  // opaque, as the point layer stores it

constexpr double kDotRadius = 2.5;
constexpr double kMarkRadius = 6.5;
// Grid step, in pixels, of the space numbers are placed in.
constexpr double kLabelCell = 3;
constexpr double kTickLength = 4;
// The least room between two values along the horizontal axis.
constexpr double kTickGap = 16;
// Widest tick value the left margin is made for.
constexpr const char* kWidestTickText = "-0.0000000";

// The visible world range along one screen axis of the plot.
struct Range {
    double low, high;
};

Range HorizontalRange(const MapView& view, const QRectF& plot)
{
    const double half = plot.width() / 2 / view.scale;
    return {view.centerH - half, view.centerH + half};
}

Range VerticalRange(const MapView& view, const QRectF& plot)
{
    const double half = plot.height() / 2 / view.scale;
    return {view.centerV - half, view.centerV + half};
}

void PaintAxes(QPainter& painter, const QRectF& canvas, const QRectF& plot, const MapView& view,
               Projection projection)
{
    const AxesLayout axes = LayOutAxes(canvas, plot, view, projection, painter.font());
    const QFontMetricsF metrics(painter.font());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (const AxisLabel& value : axes.horizontal) {
        painter.setPen(kGrid);
        painter.drawLine(QPointF(value.at, plot.top()), QPointF(value.at, plot.bottom()));
        painter.setPen(kFrame);
        painter.drawLine(QPointF(value.at, plot.bottom()), QPointF(value.at, plot.bottom() + kTickLength));
    }
    for (const AxisLabel& value : axes.vertical) {
        painter.setPen(kGrid);
        painter.drawLine(QPointF(plot.left(), value.at), QPointF(plot.right(), value.at));
        painter.setPen(kFrame);
        painter.drawLine(QPointF(plot.left() - kTickLength, value.at), QPointF(plot.left(), value.at));
    }
    painter.setPen(kText);
    for (const auto* values : {&axes.horizontal, &axes.vertical})
        for (const AxisLabel& value : *values)
            if (value.shown)
                painter.drawText(QPointF(value.box.left(), value.box.top() + metrics.ascent()), value.text);

    painter.setPen(kFrame);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(plot);

    QFont bold = painter.font();
    bold.setBold(true);
    painter.setFont(bold);
    painter.setPen(kText);
    const double boldAscent = QFontMetricsF(bold).ascent();
    for (const AxisLabel* name : {&axes.horizontalName, &axes.verticalName})
        painter.drawText(QPointF(name->box.left(), name->box.top() + boldAscent), name->text);
    painter.restore();
}

// A world position's offset from the view's centre in pixels, as ToScreen
// works it out.
inline double PixelOffset(double value, double center, double scale)
{
    const double offset = (value - center) * scale;
    return std::isfinite(offset) ? offset : value * scale - center * scale;
}

int DigitCount(int vertex)
{
    int digits = 1;
    for (; vertex >= 10; vertex /= 10)
        ++digits;
    return digits;
}
}  // namespace

bool PointLayer::Key::operator==(const Key& other) const
{
    return projection == other.projection && view.centerH == other.view.centerH &&
           view.centerV == other.view.centerV && view.scale == other.view.scale && plot == other.plot &&
           ratio == other.ratio && font == other.font;
}

bool PointLayer::Update(const LocatorMap& map, Projection projection, const MapView& view, const QRectF& plot,
                        qreal ratio, const QFont& font, int markedVertex)
{
    const Key key{projection, view, plot, ratio, font};
    const bool redraw = !drawn_ || !(*drawn_ == key);
    if (redraw) {
        drawn_.reset();  // until drawn, in case drawing fails
        DrawPoints(map, key);
        drawn_ = key;
        numbered_ = -2;
    }
    if (markedVertex != numbered_) {
        numbered_ = -2;
        DrawNumbers(map, key, markedVertex);
        numbered_ = markedVertex;
    }
    return redraw;
}

// Each point is one small disc set straight into the picture's pixels,
// once per device pixel however many points share it: far quicker than a
// painter call per point. The pixels it covers are kept for the numbers.
void PointLayer::DrawPoints(const LocatorMap& map, const Key& key)
{
    const QSize size(static_cast<int>(std::ceil(key.plot.width() * key.ratio)),
                     static_cast<int>(std::ceil(key.plot.height() * key.ratio)));
    if (points_.size() != size)
        points_ = QImage(size, QImage::Format_ARGB32_Premultiplied);
    points_.fill(Qt::transparent);
    points_.setDevicePixelRatio(key.ratio);
    const int width = size.width();
    const int height = size.height();
    covered_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    firsts_.clear();

    // Where each point falls, in device pixels from the plot's top left.
    const auto [h, v] = ProjectionAxes(key.projection);
    const double halfWidth = key.plot.width() / 2;
    const double halfHeight = key.plot.height() / 2;
    for (int vertex = 0; vertex < map.LocatorCount(); ++vertex) {
        const MapPoint& p = map.points[vertex];
        if (!p.Drawn())
            continue;
        const double x = (halfWidth + PixelOffset(p.position[h], key.view.centerH, key.view.scale)) * key.ratio;
        const double y = (halfHeight - PixelOffset(p.position[v], key.view.centerV, key.view.scale)) * key.ratio;
        // Also false for NaN, so nothing out of range is converted.
        if (!(x >= 0 && x < width && y >= 0 && y < height))
            continue;
        const int pixel = static_cast<int>(y) * width + static_cast<int>(x);
        if (covered_[static_cast<std::size_t>(pixel)])
            continue;
        covered_[static_cast<std::size_t>(pixel)] = 1;
        firsts_.push_back({vertex, pixel});
    }

    // The disc as a run of pixels per row, from its top row down.
    const double radius = kDotRadius * key.ratio;
    const int reach = static_cast<int>(radius);
    std::vector<int> halfRun;
    for (int dy = -reach; dy <= reach; ++dy)
        halfRun.push_back(static_cast<int>(std::sqrt(radius * radius - dy * dy)));
    auto* bits = reinterpret_cast<QRgb*>(points_.bits());
    const qsizetype stride = points_.bytesPerLine() / static_cast<qsizetype>(sizeof(QRgb));
    for (const FirstAt& first : firsts_) {
        const int x = first.pixel % width;
        const int y = first.pixel / width;
        for (int dy = -reach; dy <= reach; ++dy) {
            const int row = y + dy;
            if (row < 0 || row >= height)
                continue;
            const int run = halfRun[static_cast<std::size_t>(dy + reach)];
            const int from = std::max(0, x - run);
            const int to = std::min(width - 1, x + run);
            std::fill(bits + row * stride + from, bits + row * stride + to + 1, kPoint);
        }
    }

    // Numbers may cover neither a point nor each other. A pixel's centre
    // stands in for its points, with the disc widened by half a pixel so
    // that it still covers each of them.
    // The cells a disc touches follow from its pixel's column and row alone.
    pointSpace_.emplace(key.plot, kLabelCell);
    const double reachOut = kDotRadius + 0.5 / key.ratio;
    const auto centre = [&](int pixel) { return (pixel + 0.5) / key.ratio; };
    std::vector<LabelSpace::Cells> columns(static_cast<std::size_t>(width)), rows(static_cast<std::size_t>(height));
    for (int x = 0; x < width; ++x)
        columns[x] = pointSpace_->CellsOf(QRectF(key.plot.left() + centre(x) - reachOut, key.plot.top(), 2 * reachOut, 0));
    for (int y = 0; y < height; ++y)
        rows[y] = pointSpace_->CellsOf(QRectF(key.plot.left(), key.plot.top() + centre(y) - reachOut, 0, 2 * reachOut));
    for (const FirstAt& first : firsts_) {
        const LabelSpace::Cells& column = columns[first.pixel % width];
        const LabelSpace::Cells& row = rows[first.pixel / width];
        pointSpace_->Block(LabelSpace::Cells{column.left, row.top, column.right, row.bottom});
    }
}

// Vertex numbers above and right of their points: the marked one first,
// then in vertex order each that covers neither a number placed before nor
// another point. Only the lowest vertex on a device pixel is tried: the
// others would stand on its number. Where points crowd, numbers appear as
// the user zooms in.
void PointLayer::DrawNumbers(const LocatorMap& map, const Key& key, int markedVertex)
{
    // Into the buffer of the last picture when it has the size.
    if (picture_.size() != points_.size())
        picture_ = QImage(points_.size(), points_.format());
    std::memcpy(picture_.bits(), points_.constBits(), static_cast<std::size_t>(points_.sizeInBytes()));
    picture_.setDevicePixelRatio(key.ratio);
    QPainter painter(&picture_);
    painter.setFont(key.font);
    painter.setPen(kLabel);
    const QFontMetricsF metrics(key.font);
    const double digit = metrics.horizontalAdvance(QLatin1Char('0'));
    const double height = metrics.height();
    const int width = points_.width();
    LabelSpace space = *pointSpace_;
    const QPointF origin = key.plot.topLeft();
    // The painter draws in plot coordinates.
    numbers_.clear();
    const auto place = [&](int vertex, QPointF at) {
        // A cell's gap from the point, so that its own dot never blocks it.
        const double offset = (vertex == markedVertex ? kMarkRadius : kDotRadius) + kLabelCell;
        const QRectF box(at.x() + offset, at.y() - offset - height, digit * DigitCount(vertex) + 2, height);
        // The marked number comes first and may stand on other points; it
        // needs only to lie inside the plot.
        if (vertex == markedVertex ? !key.plot.contains(box) : !space.Claim(box))
            return;
        const QRectF local = box.translated(-origin);
        if (vertex == markedVertex) {
            space.Block(box);
            painter.fillRect(local, kLabelBackground);
        }
        painter.drawText(QPointF(local.left() + 1, local.top() + metrics.ascent()), QString::number(vertex));
        numbers_.push_back({vertex, box});
    };
    if (const auto at = VertexPosition(map, key.projection, key.view, key.plot, markedVertex);
        at && key.plot.contains(*at))
        place(markedVertex, *at);
    for (const FirstAt& first : firsts_)
        if (first.vertex != markedVertex)
            place(first.vertex, origin + QPointF(first.pixel % width + 0.5, first.pixel / width + 0.5) / key.ratio);
}

namespace {
void PaintMark(QPainter& painter, const QRectF& plot, const LocatorMap& map, Projection projection,
               const MapView& view, int markedVertex)
{
    const auto at = VertexPosition(map, projection, view, plot, markedVertex);
    if (!at || !plot.contains(*at))
        return;
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(kMark, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(*at, kMarkRadius, kMarkRadius);
}
}  // namespace

AxesLayout LayOutAxes(const QRectF& canvas, const QRectF& plot, const MapView& view, Projection projection,
                      const QFont& font)
{
    const QFontMetricsF metrics(font);
    QFont bold = font;
    bold.setBold(true);
    const QFontMetricsF boldMetrics(bold);
    const auto [h, v] = ProjectionAxes(projection);
    AxesLayout axes;

    // The names: the horizontal one right of its values, the vertical one
    // above its values.
    const auto name = [&](int axis, QPointF baseline) {
        const QString text(QChar(AxisName(axis)));
        return AxisLabel{0, text,
                         QRectF(baseline.x(), baseline.y() - boldMetrics.ascent(), boldMetrics.horizontalAdvance(text),
                                boldMetrics.height()),
                         true};
    };
    axes.horizontalName = name(h, {plot.right() + 4, plot.bottom() + kTickLength + metrics.ascent() + 1});
    axes.verticalName = name(v, {plot.left() - kTickLength - 2 - boldMetrics.horizontalAdvance(QChar(AxisName(v))),
                                 plot.top() - metrics.descent() - 3});

    // A value is shown when it lies in the canvas and covers neither a name
    // nor a value shown before it.
    std::vector<QRectF> taken = {axes.horizontalName.box, axes.verticalName.box};
    const auto fits = [&taken, &canvas](const QRectF& box) {
        return canvas.contains(box) && std::none_of(taken.begin(), taken.end(), [&](const QRectF& r) { return r.intersects(box); });
    };
    // Of the sets of ticks whose values keep their distance, the one with the
    // most values shown; the one with more ticks on a tie.
    const auto lay = [&](const std::vector<std::vector<AxisTick>>& sets, auto label) {
        std::vector<AxisLabel> best;
        int bestShown = -1;
        for (const std::vector<AxisTick>& ticks : sets) {
            if (static_cast<int>(ticks.size()) <= bestShown)
                break;
            std::vector<AxisLabel> values;
            int shown = 0;
            for (const AxisTick& tick : ticks) {
                values.push_back(label(tick));
                values.back().shown = !tick.text.empty() && fits(values.back().box) &&
                                      std::none_of(values.begin(), values.end() - 1, [&](const AxisLabel& v) {
                                          return v.shown && v.box.intersects(values.back().box);
                                      });
                shown += values.back().shown ? 1 : 0;
            }
            if (shown > bestShown) {
                best = std::move(values);
                bestShown = shown;
            }
        }
        for (const AxisLabel& value : best)
            if (value.shown)
                taken.push_back(value.box);
        return best;
    };
    const double lineHeight = metrics.height();

    // Values to the left of the plot are three lines apart, right-aligned
    // and centred on their ticks.
    const Range up = VerticalRange(view, plot);
    axes.vertical = lay(SpacedTicks(up.low, up.high, plot.height(), [&](const std::string&) { return lineHeight; },
                                    2 * lineHeight),
                        [&](const AxisTick& tick) {
                            const double y = ToScreen(view, plot, view.centerH, tick.value).y();
                            const QString text = QString::fromStdString(tick.text);
                            const double w = metrics.horizontalAdvance(text);
                            return AxisLabel{y, text,
                                             QRectF(plot.left() - kTickLength - 2 - w, y - metrics.ascent() / 2 - 1, w,
                                                    lineHeight),
                                             false};
                        });
    // Values below the plot, centred under their ticks, a gap apart; one
    // at either end moves inwards by up to half its width rather than run
    // into the name or out of the canvas, so that it still spans its tick.
    const Range across = HorizontalRange(view, plot);
    const auto width = [&](const std::string& text) { return metrics.horizontalAdvance(QString::fromStdString(text)); };
    const double rightmost = axes.horizontalName.box.left() - 2;
    axes.horizontal = lay(SpacedTicks(across.low, across.high, plot.width(), width, kTickGap), [&](const AxisTick& tick) {
        const double x = ToScreen(view, plot, tick.value, view.centerV).x();
        const QString text = QString::fromStdString(tick.text);
        const double w = metrics.horizontalAdvance(text);
        double left = x - w / 2;
        if (left + w > rightmost)
            left = std::max(rightmost - w, x - w);
        if (left < canvas.left())
            left = std::min(canvas.left(), x);
        return AxisLabel{x, text, QRectF(left, plot.bottom() + kTickLength + 1, w, lineHeight), false};
    });
    return axes;
}

QRectF MapPlotArea(const QRectF& canvas, const QFontMetricsF& metrics)
{
    const double left = metrics.horizontalAdvance(kWidestTickText) + kTickLength + 6;
    const double right = metrics.horizontalAdvance(QLatin1Char('x')) + 10;
    const double top = metrics.height() + 8;
    const double bottom = metrics.height() + kTickLength + 6;
    const QRectF plot = canvas.adjusted(left, top, -right, -bottom);
    return plot.isValid() ? plot : QRectF(canvas.center(), QSizeF(1, 1));
}

void PaintLocatorMap(QPainter& painter, const QRectF& canvas, const LocatorMap& map, Projection projection,
                     const MapView& view, int markedVertex, PointLayer& layer)
{
    painter.save();
    painter.fillRect(canvas, kBackground);
    if (map.DrawnCount() == 0) {
        painter.setPen(kText);
        painter.drawText(canvas, Qt::AlignCenter, QString::fromStdString(LocatorCountText(map)));
        painter.restore();
        return;
    }
    const QRectF plot = MapPlotArea(canvas, QFontMetricsF(painter.font()));
    PaintAxes(painter, canvas, plot, view, projection);
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    layer.Update(map, projection, view, plot, ratio, painter.font(), markedVertex);
    painter.save();
    painter.setClipRect(plot);
    painter.drawImage(plot.topLeft(), layer.Picture());
    PaintMark(painter, plot, map, projection, view, markedVertex);
    painter.restore();
    painter.restore();
}

void PaintLocatorMap(QPainter& painter, const QRectF& canvas, const LocatorMap& map, Projection projection,
                     const MapView& view, int markedVertex)
{
    PointLayer layer;
    PaintLocatorMap(painter, canvas, map, projection, view, markedVertex, layer);
}

}  // namespace orvinel
