/*
 * Builds the tab's geometry twice from the same rectangle and clamped radius: path() gives an open
 * line for stroking, shape() a closed area for filling, hit testing and window regions.
 */
#include "QuickAccess/Cards/TabOutline.h"

#include <algorithm>

// A 96 × 28 tab keeps radius 13, as half its height is 14; at height 20 it would get 10. A
// negative side gives 0.
double TabOutline::clampedRadius(const QRectF& rect, double radius)
{
    return std::max(0.0, std::min(radius, std::min(rect.width(), rect.height()) / 2));
}

QPainterPath TabOutline::path(const QRectF& r, bool pointsUp, double radius)
{
    const double k = clampedRadius(r, radius);
    QPainterPath p;
    if (pointsUp) {
        // Open along the bottom.
        p.moveTo(r.left(), r.bottom());
        p.lineTo(r.left(), r.top() + k);
        // The control point is the corner itself, so the curve leaves and meets both sides along
        // their direction.
        p.quadTo(QPointF(r.left(), r.top()), QPointF(r.left() + k, r.top()));
        p.lineTo(r.right() - k, r.top());
        p.quadTo(QPointF(r.right(), r.top()), QPointF(r.right(), r.top() + k));
        p.lineTo(r.right(), r.bottom());
    } else {
        // Open along the top.
        p.moveTo(r.left(), r.top());
        p.lineTo(r.left(), r.bottom() - k);
        p.quadTo(QPointF(r.left(), r.bottom()), QPointF(r.left() + k, r.bottom()));
        p.lineTo(r.right() - k, r.bottom());
        p.quadTo(QPointF(r.right(), r.bottom()), QPointF(r.right(), r.bottom() - k));
        p.lineTo(r.right(), r.top());
    }
    return p;
}

QPainterPath TabOutline::shape(const QRectF& r, bool pointsUp, double radius)
{
    const double k = clampedRadius(r, radius);
    QPainterPath rounded;
    rounded.addRoundedRect(r, k, k);
    // The half towards the screen edge squared off again.
    QPainterPath square;
    // The radius is at most half the height, so this half covers both rounded corners on the
    // screen-edge side and leaves the other two alone.
    square.addRect(pointsUp ? QRectF(r.left(), r.center().y(), r.width(), r.height() / 2)
                            : QRectF(r.left(), r.top(), r.width(), r.height() / 2));
    return rounded.united(square).simplified();
}
