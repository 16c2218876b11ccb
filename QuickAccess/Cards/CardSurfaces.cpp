/*
 * Paints the two shared looks from the bottom up: shadow, filling, then a thin edge. Both
 * functions leave their pen and brush set on the painter, so a caller that needs its own must save
 * and restore them.
 */
#include "QuickAccess/Cards/CardSurfaces.h"

#include "QuickAccess/Cards/CardShadow.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

int alpha(double opacity) { return int(std::lround(255 * std::clamp(opacity, 0.0, 1.0))); }

} // namespace

void CardSurfaces::darkCapsule(QPainter& painter, const QRectF& rect, const Theme::ShadowStyle& shadow,
                               const CardMaterial::Fill& material, double shade, double edge)
{
    const double radius = rect.height() / 2;
    CardShadow::draw(painter, rect, radius, shadow);
    QPainterPath capsule;
    capsule.addRoundedRect(rect, radius, radius);
    // Without a material the capsule is just the black shade over whatever is already painted.
    if (material)
        material(painter, capsule);
    painter.fillPath(capsule, QColor(0, 0, 0, alpha(shade)));
    QPainterPath inner;
    // A pen straddles its path, so insetting by half its width of 1 keeps the edge inside the
    // capsule; the radius shrinks equally to stay concentric.
    inner.addRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
    painter.setPen(QPen(QColor(255, 255, 255, alpha(edge)), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(inner);
}

void CardSurfaces::whiteControl(QPainter& painter, const QRectF& rect, double radius, double hover,
                                const Theme::ShadowStyle& shadow)
{
    CardShadow::draw(painter, rect, radius, shadow);
    QPainterPath shape;
    shape.addRoundedRect(rect, radius, radius);
    // Hover lifts the alpha from 242 to 255.
    painter.fillPath(shape, QColor(255, 255, 255, alpha(0.95 + 0.05 * hover)));
    painter.setPen(QPen(QColor(0, 0, 0, 15), 0.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(rect.adjusted(0.25, 0.25, -0.25, -0.25), radius - 0.25, radius - 0.25);
}
