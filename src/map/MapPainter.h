#pragma once

#include "LocatorMap.h"

#include <QRectF>

class QFontMetricsF;
class QPainter;

namespace orvinel {

// Pixels between the plot's edge and the outermost points of a fitted view.
inline constexpr double kFitMargin = 24;

// The part of a canvas inside the axes, where points are drawn: room is left
// for the tick values below and to the left, in the painter's font.
QRectF MapPlotArea(const QRectF& canvas, const QFontMetricsF& metrics);

// Draws the map on a light background in canvas: axes with their values,
// every drawn point, vertex numbers where they do not overlap (lower numbers
// first), and a ring around markedVertex (-1: none). A map with nothing to
// draw shows its count text ("No locators") in the middle instead.
// The painter's font is used for all text.
void PaintLocatorMap(QPainter& painter, const QRectF& canvas, const LocatorMap& map, Projection projection,
                     const MapView& view, int markedVertex);

}  // namespace orvinel
