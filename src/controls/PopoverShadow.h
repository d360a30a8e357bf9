#pragma once
// The popover list's drop shadow as one picture: black at 0.7, two points to the right, softened
// over two points, around a rounded rectangle. Made once per list size and density and drawn as
// it is, so a hover redraws only the rows it changes.
#include <QImage>
#include <QPointF>
#include <QSize>

namespace PopoverShadow {

// The shadow of a list of `size` points with corners of `radius`, at `ratio` pixels a point.
QImage make(QSize size, double radius, double ratio);
// Where the picture's top-left corner lies from the list's, in points.
QPointF offset();

} // namespace PopoverShadow
