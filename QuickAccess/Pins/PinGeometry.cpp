/*
 * Pure arithmetic for pins: forImage fixes the opening size, placed the opening spot, and
 * broughtBack a new spot for a pin out of sight. The first two work in points with y up, the last
 * in whole root coordinates with y down. No state is kept between calls.
 */
#include "QuickAccess/Pins/PinGeometry.h"

#include <algorithm>
#include <limits>

PinGeometry PinGeometry::forImage(QSize pixels, double screenScale)
{
    // One image pixel to one pixel of the screen: a capture taken at scale 2 and pinned on a
    // scale-1 screen opens at twice its point size there.
    const double scale = screenScale > 0 ? screenScale : 1;
    // An empty size counts as one pixel, keeping the divisions below sound.
    const double w = std::max(pixels.width(), 1) / scale;
    const double h = std::max(pixels.height(), 1) / scale;
    const double f = longestSide / std::max(w, h);
    PinGeometry g;
    // 3000 × 1000 pixels at scale 2 are 1500 × 500 points, shrunk to 700 × 233. A 2000 × 20 strip
    // at scale 1 becomes 700 × 7, then 90 high, so its aspect is no longer the image's.
    if (f < 1) {
        g.imageWidth = std::max(w * f, minWidth);
        g.imageHeight = std::max(h * f, minHeight);
    } else {
        g.imageWidth = std::max(w, minWidth);
        g.imageHeight = std::max(h, minHeight);
    }
    g.aspect = g.imageWidth / g.imageHeight;
    // A pin that opens narrower than 160 may keep its opening width.
    g.minImageWidth = std::min(g.imageWidth, resizeFloor);
    return g;
}

Platform::Rect PinGeometry::placed(const Platform::Rect& v) const
{
    const QSizeF s = windowSize();
    return Platform::Rect(v.maxX() - s.width() - inset, v.maxY() - s.height() - inset, s.width(), s.height());
}

namespace {

// How far apart two rectangles are; 0 when they touch or overlap.
long long gap(const QRect& a, const QRect& b)
{
    // QRect's right() is the last column inside, hence the extra 1. The result is the squared
    // distance: gaps of 30 and 40 give 2500.
    const long long dx = std::max({0, b.left() - a.right() - 1, a.left() - b.right() - 1});
    const long long dy = std::max({0, b.top() - a.bottom() - 1, a.top() - b.bottom() - 1});
    return dx * dx + dy * dy;
}

} // namespace

std::optional<QPoint> PinGeometry::broughtBack(const QRect& pin, const QList<Screen>& screens)
{
    const Screen* nearest = nullptr;
    long long best = std::numeric_limits<long long>::max();
    for (const Screen& screen : screens) {
        if (screen.frame.intersects(pin))
            return std::nullopt;
        // On a tie the earlier screen stays.
        if (const long long d = gap(pin, screen.frame); d < best) {
            best = d;
            nearest = &screen;
        }
    }
    if (!nearest)
        return std::nullopt;
    const QRect area = nearest->visibleFrame.isEmpty() ? nearest->frame : nearest->visibleFrame;
    // For an area from 0 to 1919 and a pin 748 wide at 3000, x becomes 1172.
    const int x = std::max(area.left(), std::min(pin.left(), area.right() + 1 - pin.width()));
    const int y = std::max(area.top(), std::min(pin.top(), area.bottom() + 1 - pin.height()));
    return QPoint(x, y);
}
