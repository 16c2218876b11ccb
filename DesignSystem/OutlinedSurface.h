#pragma once

#include <QRectF>

class QPainter;

// The design's card: the surface colour in a rounded rectangle outlined by a one-point
// separator line drawn inside its edge.
class OutlinedSurface {
public:
    OutlinedSurface() = delete;

    static void draw(QPainter& painter, const QRectF& rect, double radius, bool dark);
};
