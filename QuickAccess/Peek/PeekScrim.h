#pragma once

#include <QList>
#include <QPainterPath>
#include <QRectF>
#include <QSizeF>

class QPainter;

// The peek's dimming over the whole display, with rounded holes that leave the source's items
// lit. A hole that touches a display edge runs 20 points past it, so its rounded corners on
// that side fall off screen.
class PeekScrim {
public:
    PeekScrim(QSizeF bounds, const QList<QRectF>& lit);

    // The lit rectangles clipped to the display; those 1 point thin or less, or off it, are dropped.
    const QList<QRectF>& holes() const { return m_holes; }
    // The dimmed part, holes cut out (even-odd).
    QPainterPath path() const;
    void paint(QPainter& painter, double opacity) const;

    static constexpr double bleed = 20;
    static constexpr double holeRadius = 14;
    static constexpr double dim = 0.44;

private:
    QSizeF m_bounds;
    QList<QRectF> m_holes;
};
