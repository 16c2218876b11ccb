#include "QuickAccess/Pins/PinGeometry.h"

#include <algorithm>

PinGeometry PinGeometry::forImage(QSize pixels, double screenScale)
{
    // One image pixel to one pixel of the screen: a capture taken at scale 2 and pinned on a
    // scale-1 screen opens at twice its point size there.
    const double scale = screenScale > 0 ? screenScale : 1;
    const double w = std::max(pixels.width(), 1) / scale;
    const double h = std::max(pixels.height(), 1) / scale;
    const double f = longestSide / std::max(w, h);
    PinGeometry g;
    if (f < 1) {
        g.imageWidth = std::max(w * f, minWidth);
        g.imageHeight = std::max(h * f, minHeight);
    } else {
        g.imageWidth = std::max(w, minWidth);
        g.imageHeight = std::max(h, minHeight);
    }
    g.aspect = g.imageWidth / g.imageHeight;
    g.minImageWidth = std::min(g.imageWidth, resizeFloor);
    return g;
}

Platform::Rect PinGeometry::placed(const Platform::Rect& v) const
{
    const QSizeF s = windowSize();
    return Platform::Rect(v.maxX() - s.width() - inset, v.maxY() - s.height() - inset, s.width(), s.height());
}
