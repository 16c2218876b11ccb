#pragma once

#include "Platform/Rect.h"
#include "Platform/WindowServer.h"

#include <QList>

// The geometry an area grab relies on. Pure functions.
class SelectionGeometry {
public:
    // The area moved and sized to whole device pixels at `scale` pixels per point, never
    // thinner than one pixel; an empty area or a scale that is not positive comes back as is.
    // Works on global points, not on display-local ones.
    static Platform::Rect snapped(const Platform::Rect& rect, double scale);

    // The indices of the displays the area overlaps with a positive width and height, in
    // ascending order: sharing an edge is not touching.
    static QList<int> touchedIndices(const Platform::Rect& rect, const QList<Platform::Rect>& screens);

    // The height of the first display framed at the origin, else of the first display; 0
    // without displays. Top-left global y = this height − global y.
    static double primaryHeight(const QList<Platform::DisplayInfo>& displays);
};
