#pragma once

#include "LocatorMap.h"
#include "MapPainter.h"

#include <QPoint>
#include <QString>
#include <QWidget>

#include <functional>

namespace orvinel {

// The drawing area of the locator map: paints a LocatorMap, zooms with the
// wheel around the pointer and with + and - around its centre, pans by
// dragging and with the arrow keys, and reports a click on a point. Until
// the user zooms or pans, the view follows the map and the widget's size so
// that every point stays in sight.
class MapCanvas : public QWidget {
    Q_OBJECT

public:
    explicit MapCanvas(QWidget* parent = nullptr);

    // The map to show; it must outlive the canvas or be replaced first.
    void SetMap(const LocatorMap* map);
    void SetProjection(Projection projection);
    Projection CurrentProjection() const { return projection_; }
    // Shows every point again, and follows the map from now on.
    void Fit();
    MapView CurrentView() const { return view_; }
    QRectF PlotArea() const;
    // The point under pos (canvas coordinates), or -1.
    int VertexAt(QPointF pos) const;
    // Rings the point of vertex (-1: none); a point outside the plot is
    // brought into its middle, at the same zoom.
    void MarkVertex(int vertex);
    int MarkedVertex() const { return marked_; }
    // The tooltip text of a vertex.
    void SetHoverText(std::function<QString(int vertex)> hoverText) { hoverText_ = std::move(hoverText); }
    // Draws what the canvas shows onto any painter, in canvas coordinates.
    void Render(QPainter& painter) const;
    // Draws the points of the current view now rather than at the next
    // paint, so that the work happens while the caller shows it is busy.
    void PreparePaint();

signals:
    void pointClicked(int vertex);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    MapView FittedView() const;
    // The view at factor times the zoom around anchor, within the limits.
    void ZoomAround(QPointF anchor, double factor);
    void PanBy(QPointF delta);
    // Centres the marked point when it lies outside the plot.
    void BringMarkIntoView();
    void ShowTip(const QPoint& pos, const QPoint& globalPos);

    const LocatorMap* map_ = nullptr;
    PointLayer layer_;  // what the last paint drew
    Projection projection_ = Projection::XY;
    MapView view_;
    bool fitted_ = true;
    int marked_ = -1;
    std::function<QString(int)> hoverText_;
    // Pointer press: where, and the view then; a press becomes a drag once
    // it has moved far enough, else its release is a click.
    QPoint pressPos_;
    MapView pressView_;
    bool pressed_ = false;
    bool dragging_ = false;
};

}  // namespace orvinel
