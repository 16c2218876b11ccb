#pragma once

#include "Platform/Point.h"
#include "Platform/Rect.h"

#include <QPointF>
#include <QRectF>

namespace Platform {

// Converts between the global screen space the capture code works in (points, origin at the
// bottom left of the primary display, y up) and Qt/X11 root coordinates (top left, y down).
// Every window placement and pointer read goes through one of these.
class ScreenSpace {
public:
    // `primaryRootFrame`: the primary display's frame in root coordinates; it may sit anywhere
    // in the root window.
    explicit ScreenSpace(const QRectF& primaryRootFrame);

    // From the primary screen Qt reports now (an empty frame when there is none).
    static ScreenSpace current();

    Point toGlobal(const QPointF& root) const;
    QPointF toRoot(Point global) const;
    Rect toGlobal(const QRectF& root) const;
    QRectF toRoot(const Rect& global) const;

    const QRectF& primaryRootFrame() const { return m_primary; }

private:
    QRectF m_primary;
};

} // namespace Platform
