#pragma once

#include <QPainterPath>
#include <QPointF>
#include <QRectF>

class QPainter;

// A green disc with a white check, the "done" sign of copy confirmations.
class CheckBadge {
public:
    CheckBadge() = delete;

    // Drawn centred on `centre`, `size` across, the check's stroke drawn to `progress` (0 to 1).
    static void paint(QPainter& painter, QPointF centre, double size, double progress);

    // The check in a rectangle (y down): from the left a little below the middle, down to the
    // bottom at 38 % of the width, up to the top right corner; open.
    static QPainterPath checkPath(const QRectF& rect);
};
