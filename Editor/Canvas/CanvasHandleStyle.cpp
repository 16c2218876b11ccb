#include "Editor/Canvas/CanvasHandleStyle.h"

#include <QPainter>
#include <QPainterPath>

namespace CanvasHandleStyle {

void draw(QPainter& painter, const QPainterPath& path, double viewScale)
{
    const double px = 1 / viewScale;
    // A blur of about four view points, as rings fading outwards around the shifted shape.
    const QPainterPath shadow = path.translated(0, -px);
    painter.save();
    painter.setBrush(Qt::NoBrush);
    for (int ring = 4; ring >= 1; --ring)
        painter.strokePath(shadow, QPen(QColor(0, 0, 0, 14), 2 * ring * px, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.fillPath(shadow, QColor(0, 0, 0, 46));
    painter.restore();
    painter.fillPath(path, Qt::white);
    painter.strokePath(path, QPen(QColor(0, 0, 0, 31), px));
}

} // namespace CanvasHandleStyle
