#include "Onboarding/ChatAppMark.h"

#include "Onboarding/IllustrationInk.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

using IllustrationInk::hex;

namespace {

// The bubble on a unit square: a rounded body with a tail down to the lower left.
QPainterPath bubble(const QRectF& square)
{
    const double side = square.width();
    const auto at = [&](double x, double y) { return square.topLeft() + QPointF(x * side, y * side); };
    QPainterPath body;
    const QRectF rect(at(0.19, 0.22), at(0.81, 0.7));
    body.addRoundedRect(rect, 0.2 * side, 0.2 * side);
    QPainterPath tail;
    tail.moveTo(at(0.3, 0.62));
    tail.quadTo(at(0.31, 0.75), at(0.23, 0.81));
    tail.quadTo(at(0.39, 0.8), at(0.5, 0.68));
    tail.closeSubpath();
    return body.united(tail);
}

} // namespace

void ChatAppMark::draw(QPainter& painter, const QRectF& frame)
{
    const double side = std::min(frame.width(), frame.height());
    if (side <= 0)
        return;
    const QRectF square(frame.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);

    // The tile: white fading to a pale grey, with a faint dark edge inside its outline.
    const double radius = 0.225 * side;
    QLinearGradient tileFill(square.topLeft(), square.bottomLeft());
    tileFill.setColorAt(0, Qt::white);
    tileFill.setColorAt(1, hex("#F7F7F9"));
    painter.setBrush(tileFill);
    painter.drawRoundedRect(square, radius, radius);
    const double edge = std::min(0.025 * side, 0.8);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(0, 0, 0, 18), edge));
    const QRectF inside = square.adjusted(edge / 2, edge / 2, -edge / 2, -edge / 2);
    painter.drawRoundedRect(inside, radius - edge / 2, radius - edge / 2);

    // The bubble in a warm gradient, three dots of typing in it.
    QLinearGradient bubbleFill(square.topLeft() + QPointF(0, 0.22 * side), square.topLeft() + QPointF(0, 0.81 * side));
    bubbleFill.setColorAt(0, hex("#FF9A3C"));
    bubbleFill.setColorAt(1, hex("#F2553C"));
    painter.setPen(Qt::NoPen);
    painter.setBrush(bubbleFill);
    painter.drawPath(bubble(square));
    painter.setBrush(Qt::white);
    for (const double x : {0.35, 0.5, 0.65})
        painter.drawEllipse(square.topLeft() + QPointF(x * side, 0.46 * side), 0.048 * side, 0.048 * side);
    painter.restore();
}
