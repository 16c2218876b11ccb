/*
 * Turns the lit rectangles into holes once, on construction, and then fills the display around
 * them with translucent black.
 */
#include "QuickAccess/Peek/PeekScrim.h"

#include <QPainter>

PeekScrim::PeekScrim(QSizeF bounds, const QList<QRectF>& lit) : m_bounds(bounds)
{
    const QRectF whole(0, 0, bounds.width(), bounds.height());
    for (const QRectF& l : lit) {
        const QRectF k = l.intersected(whole);
        if (k.isNull() || k.width() <= 1 || k.height() <= 1)
            continue;
        QRectF hole = k;
        // A hole from x 0 to 100 becomes -20 to 100. The bleed exceeds the corner radius of 14, so
        // the rounding ends before the display begins.
        if (k.left() <= 1)
            hole.setLeft(hole.left() - bleed);
        if (k.top() <= 1)
            hole.setTop(hole.top() - bleed);
        if (k.right() >= bounds.width() - 1)
            hole.setRight(hole.right() + bleed);
        if (k.bottom() >= bounds.height() - 1)
            hole.setBottom(hole.bottom() + bleed);
        m_holes.append(hole);
    }
}

QPainterPath PeekScrim::path() const
{
    QPainterPath path;
    // A point in a hole lies inside two contours, an even number, and stays unfilled.
    path.setFillRule(Qt::OddEvenFill);
    path.addRect(QRectF(QPointF(0, 0), m_bounds));
    for (const QRectF& hole : m_holes)
        path.addRoundedRect(hole, holeRadius, holeRadius);
    return path;
}

void PeekScrim::paint(QPainter& painter, double opacity) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // At opacity 0.5 the black has alpha 0.22.
    painter.setBrush(QColor::fromRgbF(0, 0, 0, float(dim * opacity)));
    painter.drawPath(path());
    painter.restore();
}
