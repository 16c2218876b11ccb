#include "Onboarding/ChevronGlyph.h"

#include <QPolygonF>

#include <algorithm>

QPainterPath ChevronGlyph::path(const QRectF& rect) const
{
    const double f = m_face;
    const double h = rect.height() / 2;
    const double c = rect.center().y();
    // Where the arms' inner edges meet, so that they run parallel to the outer ones. A face of
    // half the height or more leaves no inner corner: it stays on the left edge.
    double innerX = rect.left();
    if (h - f / 2 > 0)
        innerX = rect.left() + (h - f) / (h - f / 2) * rect.width();
    QPainterPath chevron;
    chevron.addPolygon(QPolygonF({
        {rect.left(), rect.top()},
        {rect.right(), c - f / 2},
        {rect.right(), c + f / 2},
        {rect.left(), rect.bottom()},
        {rect.left(), rect.bottom() - f},
        {std::max(rect.left(), innerX), c},
        {rect.left(), rect.top() + f},
    }));
    chevron.closeSubpath();
    return chevron;
}
