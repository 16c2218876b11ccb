/*
 * Maps between root and global coordinates by measuring x from the primary frame's left edge and y
 * from its bottom edge. Flipping y is the same subtraction in both directions.
 */
#include "Platform/ScreenSpace.h"

#include <QGuiApplication>
#include <QScreen>

namespace Platform {

ScreenSpace::ScreenSpace(const QRectF& primaryRootFrame) : m_primary(primaryRootFrame) {}

ScreenSpace ScreenSpace::current()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return ScreenSpace(screen ? QRectF(screen->geometry()) : QRectF());
}

Point ScreenSpace::toGlobal(const QPointF& root) const
{
    return {root.x() - m_primary.x(), m_primary.y() + m_primary.height() - root.y()};
}

QPointF ScreenSpace::toRoot(Point global) const
{
    return {global.x + m_primary.x(), m_primary.y() + m_primary.height() - global.y};
}

Rect ScreenSpace::toGlobal(const QRectF& root) const
{
    const QRectF r = root.normalized();
    // The global origin is the lower edge, hence the added height: with a primary from 0 to 1080,
    // root y 100 and height 50 give 930.
    return {r.x() - m_primary.x(), m_primary.y() + m_primary.height() - (r.y() + r.height()), r.width(),
            r.height()};
}

QRectF ScreenSpace::toRoot(const Rect& global) const
{
    if (global.isNull())
        return {};
    const Rect g = global.standardized();
    return {g.origin.x + m_primary.x(), m_primary.y() + m_primary.height() - (g.origin.y + g.size.height),
            g.size.width, g.size.height};
}

} // namespace Platform
