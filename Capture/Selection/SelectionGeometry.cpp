/*
 * Pure arithmetic on areas and display frames: rounding an area to the pixel grid, finding the
 * displays it overlaps, and choosing the height used to flip y. The results depend on the
 * arguments alone.
 */
#include "Capture/Selection/SelectionGeometry.h"

#include <cmath>

using Platform::Rect;

Rect SelectionGeometry::snapped(const Rect& rect, double scale)
{
    // Written so that NaN fails every test.
    if (!(scale > 0) || rect.isNull() || !(rect.width() > 0) || !(rect.height() > 0))
        return rect;
    // Edges are rounded, not the size, so neighbouring areas keep a common edge. At scale 2, x
    // from 10.3 to 15.4 becomes 10.5 to 15.5.
    const auto nearest = [scale](double v) { return std::round(v * scale) / scale; };
    const double x0 = nearest(rect.minX());
    const double y0 = nearest(rect.minY());
    const double x1 = nearest(rect.maxX());
    const double y1 = nearest(rect.maxY());
    const double onePixel = 1 / scale;
    // Both edges can round to the same pixel: at scale 2, 10.1 to 10.2 collapses to 10, and the
    // width becomes 0.5.
    const auto atLeastOnePixel = [onePixel](double v) { return v >= onePixel ? v : onePixel; };
    return {x0, y0, atLeastOnePixel(x1 - x0), atLeastOnePixel(y1 - y0)};
}

QList<int> SelectionGeometry::touchedIndices(const Rect& rect, const QList<Rect>& screens)
{
    QList<int> touched;
    for (int i = 0; i < screens.size(); ++i) {
        const Rect overlap = rect.intersected(screens[i]);
        if (!overlap.isNull() && overlap.width() > 0 && overlap.height() > 0)
            touched.append(i);
    }
    return touched;
}

double SelectionGeometry::primaryHeight(const QList<Platform::DisplayInfo>& displays)
{
    for (const Platform::DisplayInfo& d : displays) {
        if (d.frame.origin.x == 0 && d.frame.origin.y == 0)
            return d.frame.height();
    }
    return displays.isEmpty() ? 0 : displays.front().frame.height();
}
