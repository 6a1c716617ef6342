#include "MapCanvas.h"

#include "ui/BusyPointer.h"
#include "MapPainter.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QKeyEvent>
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
// Scale factor per press of + or -, and the part of the plot an arrow key
// moves the view by.
constexpr double kKeyZoom = 1.25;
constexpr double kKeyPan = 0.1;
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
    // The keys zoom and pan: the canvas takes the focus on a click and Tab.
    setFocusPolicy(Qt::StrongFocus);
}

void MapCanvas::SetMap(const LocatorMap* map)
{
    map_ = map;
    layer_.Invalidate();
    if (fitted_)
        view_ = FittedView();
    BringMarkIntoView();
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
    BringMarkIntoView();
    update();
}

void MapCanvas::BringMarkIntoView()
{
    if (!map_ || !isVisible())
        return;
    const QRectF plot = PlotArea();
    const auto at = VertexPosition(*map_, projection_, view_, plot, marked_);
    if (!at || plot.contains(*at))
        return;
    PanBy(plot.center() - *at);
}

void MapCanvas::ZoomAround(QPointF anchor, double factor)
{
    const double fit = FittedView().scale;
    const double scale = std::clamp(view_.scale * factor, fit * kMinZoom, fit * kMaxZoom);
    view_ = ZoomedView(view_, PlotArea(), anchor, scale);
    fitted_ = false;
    update();
}

void MapCanvas::PanBy(QPointF delta)
{
    view_ = PannedView(view_, delta);
    fitted_ = false;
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
    ZoomAround(event->position(), std::pow(kNotchZoom, delta / 120.0));
    event->accept();
}

void MapCanvas::keyPressEvent(QKeyEvent* event)
{
    // Shift may be needed for + or -; a key with any other modifier is a
    // command of the window's.
    const bool plain = !(event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier));
    if (!plain || !map_ || map_->DrawnCount() == 0) {
        QWidget::keyPressEvent(event);
        return;
    }
    const QRectF plot = PlotArea();
    const double across = plot.width() * kKeyPan;
    const double up = plot.height() * kKeyPan;
    switch (event->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal:  // + without Shift on many keyboards
        ZoomAround(plot.center(), kKeyZoom);
        break;
    case Qt::Key_Minus:
    case Qt::Key_Underscore:
        ZoomAround(plot.center(), 1 / kKeyZoom);
        break;
    // An arrow shows more of the map on its side: the points move the
    // other way.
    case Qt::Key_Left:
        PanBy({across, 0});
        break;
    case Qt::Key_Right:
        PanBy({-across, 0});
        break;
    case Qt::Key_Up:
        PanBy({0, up});
        break;
    case Qt::Key_Down:
        PanBy({0, -up});
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void MapCanvas::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    BringMarkIntoView();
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
