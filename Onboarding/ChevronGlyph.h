#pragma once

#include <QPainterPath>
#include <QRectF>

// A right-pointing chevron, the prompt of the sample terminal's mark: two arms of vertical
// thickness `face` meeting in a flat tip `face` tall on the right edge.
class ChevronGlyph {
public:
    explicit ChevronGlyph(double face) : m_face(face) {}

    QPainterPath path(const QRectF& rect) const;

private:
    double m_face;
};
