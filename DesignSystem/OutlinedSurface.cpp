/*
 * Fills and outlines a rounded card, restoring the painter's state afterwards.
 */
#include "DesignSystem/OutlinedSurface.h"

#include "DesignSystem/Theme.h"

#include <QPainter>

void OutlinedSurface::draw(QPainter& painter, const QRectF& rect, double radius, bool dark)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Theme::Colors::separator().resolved(dark), 1));
    painter.setBrush(Theme::Colors::surface().resolved(dark));
    // The pen straddles its path, so half a point of inset keeps the stroke inside rect.
    painter.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
    painter.restore();
}
