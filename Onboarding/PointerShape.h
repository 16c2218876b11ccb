#pragma once

#include <QPainterPath>
#include <QPointF>
#include <QRectF>

class QPainter;

// The mouse pointer resting on Morvex's switch: an arrow whose tip, the hot spot, is the top-left
// corner of its rectangle. Each axis is stretched on its own, so the arrow fills any rectangle.
class PointerShape {
public:
    PointerShape() = delete;

    // The arrow's seven corners, closed back to the tip.
    static QPainterPath path(const QRectF& rect);

    // The pointer as shown: 9 × 14 with its tip at `tip`, white with a dark rim and a soft shadow.
    static void draw(QPainter& painter, QPointF tip);
};
