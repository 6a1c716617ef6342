#pragma once

#include "LocatorMap.h"

#include <QFont>
#include <QImage>
#include <QRectF>
#include <QString>

#include <optional>
#include <vector>

class QFontMetricsF;
class QPainter;

namespace orvinel {

// Pixels between the plot's edge and the outermost points of a fitted view.
inline constexpr double kFitMargin = 24;

// The part of a canvas inside the axes, where points are drawn: room is left
// for the tick values below and to the left, in the painter's font.
QRectF MapPlotArea(const QRectF& canvas, const QFontMetricsF& metrics);

// A value or a name at an axis: its text, the box it is drawn in (canvas
// coordinates), and for a value the position of its tick along the axis
// (x below the plot, y left of it), which its box spans. A value that would
// cover a name or a value before it is not shown; its tick and grid line
// still are.
struct AxisLabel {
    double at;
    QString text;
    QRectF box;
    bool shown;
};
struct AxesLayout {
    std::vector<AxisLabel> horizontal, vertical;
    AxisLabel horizontalName, verticalName;
};
// The values and names around plot for a view: as many round values as fit
// with room between them, the names in bold beside the ends of the axes.
AxesLayout LayOutAxes(const QRectF& canvas, const QRectF& plot, const MapView& view, Projection projection,
                      const QFont& font);

// The points of one view and their vertex numbers, drawn into a picture of
// the plot that is kept with what it took to draw them: a repaint that
// only moves the mark draws the numbers again, one that changes nothing
// draws nothing. Its buffers are kept from one drawing to the next.
class PointLayer {
public:
    // The map changed: the next Update draws everything.
    void Invalidate() { drawn_.reset(); }
    // Brings the picture up to date for this view of map in plot (canvas
    // coordinates), at ratio device pixels per pixel, numbers in font.
    // Returns whether the points had to be drawn anew.
    bool Update(const LocatorMap& map, Projection projection, const MapView& view, const QRectF& plot, qreal ratio,
                const QFont& font, int markedVertex);
    // Whether the points are drawn for this view, so that Update would only
    // place the numbers, if that.
    bool HasPointsFor(Projection projection, const MapView& view, const QRectF& plot, qreal ratio,
                      const QFont& font) const
    {
        return drawn_ && *drawn_ == Key{projection, view, plot, ratio, font};
    }
    // The picture, to be drawn at the plot's top left.
    const QImage& Picture() const { return picture_; }
    // The numbers in the picture, in the order they were placed, each with
    // its box in canvas coordinates.
    struct Number {
        int vertex;
        QRectF box;
    };
    const std::vector<Number>& Numbers() const { return numbers_; }

private:
    struct Key {
        Projection projection;
        MapView view;
        QRectF plot;
        qreal ratio;
        QFont font;
        bool operator==(const Key& other) const;
    };
    void DrawPoints(const LocatorMap& map, const Key& key);
    void DrawNumbers(const LocatorMap& map, const Key& key, int markedVertex);

    std::optional<Key> drawn_;
    int numbered_ = -2;  // the marked vertex the numbers were placed for
    QImage points_;      // the points alone
    QImage picture_;     // the points and their numbers
    // Per device pixel of the plot, whether a point covers it; and the
    // lowest vertex of each covered pixel with that pixel, in vertex order.
    std::vector<unsigned char> covered_;
    struct FirstAt {
        int vertex;
        int pixel;
    };
    std::vector<FirstAt> firsts_;
    // The number space with every point's place taken.
    std::optional<LabelSpace> pointSpace_;
    std::vector<Number> numbers_;
};

// Draws the map on a light background in canvas: axes with their values,
// every drawn point, vertex numbers where they do not overlap (the marked
// one first, then lower numbers first), and a ring around markedVertex (-1:
// none). A map with nothing to draw shows its count text ("No locators") in
// the middle instead. The painter's font is used for all text. The layer
// keeps the points between calls; without one, a fresh one is used.
void PaintLocatorMap(QPainter& painter, const QRectF& canvas, const LocatorMap& map, Projection projection,
                     const MapView& view, int markedVertex, PointLayer& layer);
void PaintLocatorMap(QPainter& painter, const QRectF& canvas, const LocatorMap& map, Projection projection,
                     const MapView& view, int markedVertex);

}  // namespace orvinel
