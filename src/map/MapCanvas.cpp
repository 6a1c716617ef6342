#include "MapCanvas.h"

#include "BusyPointer.h"
#include "MapPainter.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <optional>

namespace orvinel {

namespace {
// Pixels from a point's centre that still hit it.
constexpr double kHitRadius = 6;
// Zoom limits relative to the fitted scale, far enough to separate points a
// millionth of the dump's extent apart, near enough that tick values stay
// exact in a double.
constexpr double kMinZoom = 1e-3;
constexpr double kMaxZoom = 1e6;
// Scale factor per wheel notch of 120 units.
constexpr double kNotchZoom = 1.25;
// Drawing this many points takes long enough to show the busy pointer.
constexpr int kBusyPoints = 200'000;

const LocatorMap& EmptyMap()
{
    static const LocatorMap empty;
    return empty;
}
}  // namespace

MapCanvas::MapCanvas(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(false);
    setCursor(Qt::OpenHandCursor);
    setMinimumSize(200, 150);
}

void MapCanvas::SetMap(const LocatorMap* map)
{
    map_ = map;
    layer_.Invalidate();
    if (fitted_)
        view_ = FittedView();
    update();
}

void MapCanvas::SetProjection(Projection projection)
{
    projection_ = projection;
    Fit();
}

void MapCanvas::Fit()
{
    fitted_ = true;
    view_ = FittedView();
    update();
}

MapView MapCanvas::FittedView() const
{
    return FitView(map_ ? *map_ : EmptyMap(), projection_, PlotArea(), kFitMargin);
}

QRectF MapCanvas::PlotArea() const
{
    return MapPlotArea(QRectF(rect()), QFontMetricsF(font()));
}

int MapCanvas::VertexAt(QPointF pos) const
{
    if (!map_)
        return -1;
    return HitTest(*map_, projection_, view_, PlotArea(), pos, kHitRadius);
}

void MapCanvas::MarkVertex(int vertex)
{
    if (vertex == marked_)
        return;
    marked_ = vertex;
    update();
}

void MapCanvas::Render(QPainter& painter) const
{
    painter.setFont(font());
    PaintLocatorMap(painter, QRectF(rect()), map_ ? *map_ : EmptyMap(), projection_, view_, marked_);
}

void MapCanvas::PreparePaint()
{
    if (map_ && map_->DrawnCount() > 0)
        layer_.Update(*map_, projection_, view_, PlotArea(), devicePixelRatioF(), font(), marked_);
}

bool MapCanvas::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        ShowTip(help->pos(), help->globalPos());
        return true;
    }
    return QWidget::event(event);
}

void MapCanvas::ShowTip(const QPoint& pos, const QPoint& globalPos)
{
    const int vertex = VertexAt(pos);
    if (vertex < 0 || !hoverText_) {
        QToolTip::hideText();
        return;
    }
    // The tip stays while the pointer is on the point.
    const QRect near(pos - QPoint(kHitRadius, kHitRadius), QSize(2 * kHitRadius, 2 * kHitRadius));
    QToolTip::showText(globalPos, hoverText_(vertex), this, near);
}

void MapCanvas::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(font());
    try {
        std::optional<BusyPointer> busy;
        if (map_ && map_->DrawnCount() >= kBusyPoints &&
            !layer_.HasPointsFor(projection_, view_, PlotArea(), devicePixelRatioF(), font()))
            busy.emplace();
        PaintLocatorMap(painter, QRectF(rect()), map_ ? *map_ : EmptyMap(), projection_, view_, marked_, layer_);
    } catch (const std::exception&) {
        // Only memory can run out here; the next paint tries again.
        painter.fillRect(rect(), Qt::white);
    }
}

void MapCanvas::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (fitted_)
        view_ = FittedView();
}

void MapCanvas::wheelEvent(QWheelEvent* event)
{
    const int delta = event->angleDelta().y();
    if (delta == 0 || !map_ || map_->DrawnCount() == 0) {
        event->ignore();
        return;
    }
    const double fit = FittedView().scale;
    const double scale =
        std::clamp(view_.scale * std::pow(kNotchZoom, delta / 120.0), fit * kMinZoom, fit * kMaxZoom);
    view_ = ZoomedView(view_, PlotArea(), event->position(), scale);
    fitted_ = false;
    update();
    event->accept();
}

void MapCanvas::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    pressed_ = true;
    dragging_ = false;
    pressPos_ = event->position().toPoint();
    pressView_ = view_;
}

void MapCanvas::mouseMoveEvent(QMouseEvent* event)
{
    if (!pressed_)
        return;
    const QPoint moved = event->position().toPoint() - pressPos_;
    if (!dragging_ && moved.manhattanLength() < QApplication::startDragDistance())
        return;
    if (!dragging_) {
        dragging_ = true;
        setCursor(Qt::ClosedHandCursor);
    }
    view_ = PannedView(pressView_, QPointF(moved));
    fitted_ = false;
    update();
}

void MapCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !pressed_) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    pressed_ = false;
    if (dragging_) {
        dragging_ = false;
        setCursor(Qt::OpenHandCursor);
        return;
    }
    const int vertex = VertexAt(pressPos_);
    if (vertex >= 0)
        emit pointClicked(vertex);
}

}  // namespace orvinel
