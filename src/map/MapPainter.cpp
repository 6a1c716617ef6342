#include "MapPainter.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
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

void PaintAxes(QPainter& painter, const QRectF& plot, const MapView& view, Projection projection)
{
    const QFontMetricsF metrics(painter.font());
    const auto [h, v] = ProjectionAxes(projection);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);

    const Range across = HorizontalRange(view, plot);
    const int columns = std::max(2, static_cast<int>(plot.width() / (metrics.horizontalAdvance(kWidestTickText) + 16)));
    for (const AxisTick& tick : AxisTicks(across.low, across.high, columns)) {
        const double x = ToScreen(view, plot, tick.value, view.centerV).x();
        painter.setPen(kGrid);
        painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
        painter.setPen(kFrame);
        painter.drawLine(QPointF(x, plot.bottom()), QPointF(x, plot.bottom() + kTickLength));
        const QString text = QString::fromStdString(tick.text);
        const double width = metrics.horizontalAdvance(text);
        // A value that would run into the axis name is left out.
        if (x + width / 2 > plot.right() + 2)
            continue;
        painter.setPen(kText);
        painter.drawText(QPointF(x - width / 2, plot.bottom() + kTickLength + metrics.ascent() + 1), text);
    }

    const Range up = VerticalRange(view, plot);
    const int rows = std::max(2, static_cast<int>(plot.height() / (3 * metrics.height())));
    for (const AxisTick& tick : AxisTicks(up.low, up.high, rows)) {
        const double y = ToScreen(view, plot, view.centerH, tick.value).y();
        painter.setPen(kGrid);
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        painter.setPen(kFrame);
        painter.drawLine(QPointF(plot.left() - kTickLength, y), QPointF(plot.left(), y));
        const QString text = QString::fromStdString(tick.text);
        const double width = metrics.horizontalAdvance(text);
        painter.setPen(kText);
        painter.drawText(QPointF(plot.left() - kTickLength - 2 - width, y + metrics.ascent() / 2 - 1), text);
    }

    painter.setPen(kFrame);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(plot);

    // The axis names: the horizontal one right of its values, the vertical
    // one above its values.
    QFont bold = painter.font();
    bold.setBold(true);
    painter.setFont(bold);
    painter.setPen(kText);
    painter.drawText(QPointF(plot.right() + 4, plot.bottom() + kTickLength + metrics.ascent() + 1),
                     QString(QChar(AxisName(h))));
    painter.drawText(QPointF(plot.left() - kTickLength - 2 - metrics.horizontalAdvance(QChar(AxisName(v))),
                             plot.top() - metrics.descent() - 3),
                     QString(QChar(AxisName(v))));
    painter.restore();
}

// The points are set straight into an image of the plot, one small disc per
// pixel position (points on the same pixel drawn once), which is then drawn
// in one piece: far quicker than a painter call per point.
void PaintPoints(QPainter& painter, const QRectF& plot, const LocatorMap& map, Projection projection,
                 const MapView& view)
{
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QSize size(static_cast<int>(std::ceil(plot.width() * ratio)), static_cast<int>(std::ceil(plot.height() * ratio)));
    if (size.isEmpty())
        return;
    QImage layer(size, QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);

    const double radius = kDotRadius * ratio;
    const int reach = static_cast<int>(radius);
    std::vector<QPoint> disc;
    for (int dy = -reach; dy <= reach; ++dy)
        for (int dx = -reach; dx <= reach; ++dx)
            if (dx * dx + dy * dy <= radius * radius)
                disc.emplace_back(dx, dy);

    const int width = size.width();
    const int height = size.height();
    std::vector<bool> done(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), false);
    const auto [h, v] = ProjectionAxes(projection);
    const QPointF origin = plot.topLeft();
    for (const MapPoint& p : map.points) {
        if (!p.Drawn())
            continue;
        const QPointF at = (ToScreen(view, plot, p.position[h], p.position[v]) - origin) * ratio;
        // Also false for NaN, so nothing out of range is converted.
        if (!(at.x() >= 0 && at.x() < width && at.y() >= 0 && at.y() < height))
            continue;
        const int x = static_cast<int>(at.x());
        const int y = static_cast<int>(at.y());
        const std::size_t pixel = static_cast<std::size_t>(y) * width + x;
        if (done[pixel])
            continue;
        done[pixel] = true;
        for (const QPoint& d : disc) {
            const int px = x + d.x();
            const int py = y + d.y();
            if (px >= 0 && px < width && py >= 0 && py < height)
                reinterpret_cast<QRgb*>(layer.scanLine(py))[px] = kPoint;
        }
    }
    layer.setDevicePixelRatio(ratio);
    painter.drawImage(origin, layer);
}

// Vertex numbers above and right of their points: the marked one first,
// then in vertex order each that covers neither a number placed before nor
// another point. Where points crowd, numbers appear as the user zooms in.
void PaintLabels(QPainter& painter, const QRectF& plot, const LocatorMap& map, Projection projection,
                 const MapView& view, int markedVertex)
{
    const QFontMetricsF metrics(painter.font());
    const double digit = metrics.horizontalAdvance(QLatin1Char('0'));
    const double height = metrics.height();
    LabelSpace space(plot, kLabelCell);
    painter.setPen(kLabel);
    const auto place = [&](int vertex, QPointF at) {
        const QString text = QString::number(vertex);
        // A cell's gap from the point, so that its own dot never blocks it.
        const double offset = (vertex == markedVertex ? kMarkRadius : kDotRadius) + kLabelCell;
        const QRectF box(at.x() + offset, at.y() - offset - height, digit * text.size() + 2, height);
        if (!space.Claim(box))
            return;
        if (vertex == markedVertex)  // it may stand on other points
            painter.fillRect(box, kLabelBackground);
        painter.drawText(QPointF(box.left() + 1, box.top() + metrics.ascent()), text);
    };
    const auto visible = [&](int vertex) {
        const auto at = VertexPosition(map, projection, view, plot, vertex);
        return at && plot.contains(*at) ? at : std::nullopt;
    };
    if (const auto at = visible(markedVertex))
        place(markedVertex, *at);
    std::vector<QPointF> shown;
    shown.reserve(map.points.size());
    for (int vertex = 0; vertex < map.LocatorCount(); ++vertex) {
        const auto at = visible(vertex);
        shown.push_back(at.value_or(QPointF(-1e9, -1e9)));
        if (at)
            space.Block(QRectF(at->x() - kDotRadius, at->y() - kDotRadius, 2 * kDotRadius, 2 * kDotRadius));
    }
    for (int vertex = 0; vertex < map.LocatorCount(); ++vertex)
        if (vertex != markedVertex && plot.contains(shown[vertex]))
            place(vertex, shown[vertex]);
}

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
                     const MapView& view, int markedVertex)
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
    PaintAxes(painter, plot, view, projection);
    painter.save();
    painter.setClipRect(plot);
    PaintPoints(painter, plot, map, projection, view);
    PaintLabels(painter, plot, map, projection, view, markedVertex);
    PaintMark(painter, plot, map, projection, view, markedVertex);
    painter.restore();
    painter.restore();
}

}  // namespace orvinel
