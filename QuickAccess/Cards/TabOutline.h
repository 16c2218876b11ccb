#pragma once

#include <QPainterPath>
#include <QRectF>

// The outline of a restore pill: three sides of its rectangle with the two corners away from
// the screen edge rounded, and no line along the screen edge (the bottom edge when it points
// up, the top edge otherwise). y grows downward. The radius is limited to half the smaller
// side, so a low tab still closes its corners.
class TabOutline {
public:
    TabOutline() = delete;

    static QPainterPath path(const QRectF& rect, bool pointsUp, double radius);
    static double clampedRadius(const QRectF& rect, double radius);
    // The filled tab: the same corners rounded, square on the screen-edge side.
    static QPainterPath shape(const QRectF& rect, bool pointsUp, double radius);
};
