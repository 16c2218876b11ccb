/*
 * Draws a round badge with a white tick that can grow along its stroke. paint() lays down shadow
 * and disc, takes the whole tick from checkPath() and, below full progress, swaps it for its first
 * part.
 */
#include "QuickAccess/Cards/CheckBadge.h"

#include "DesignSystem/Theme.h"
#include "QuickAccess/Cards/CardShadow.h"

#include <QPainter>

#include <algorithm>

QPainterPath CheckBadge::checkPath(const QRectF& r)
{
    QPainterPath path;
    path.moveTo(r.left(), r.top() + 0.55 * r.height());
    path.lineTo(r.left() + 0.38 * r.width(), r.bottom());
    path.lineTo(r.right(), r.top());
    return path;
}

void CheckBadge::paint(QPainter& painter, QPointF centre, double size, double progress)
{
    const QRectF disc(centre.x() - size / 2, centre.y() - size / 2, size, size);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    CardShadow::draw(painter, disc, size / 2, CardShadow::black(0.18, 3, 0, 1));
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::Colors::success().current());
    painter.drawEllipse(disc);

    // The tick's frame is centred on the disc: size 20 gives 9.6 by 6.8.
    const QSizeF checkSize(0.48 * size, 0.34 * size);
    const QRectF frame(centre - QPointF(checkSize.width() / 2, checkSize.height() / 2), checkSize);
    QPainterPath check = checkPath(frame);
    const double p = std::clamp(progress, 0.0, 1.0);
    if (p < 1) {
        // Trimmed to the first `p` of its length.
        QPainterPath part;
        part.moveTo(check.pointAtPercent(0));
        constexpr int steps = 24;
        // Samples lie at even distances along the stroke; percentAtLength() is needed because a
        // path's percent is not promised to follow length.
        for (int i = 1; i <= steps; ++i)
            part.lineTo(check.pointAtPercent(check.percentAtLength(check.length() * p * i / steps)));
        check = part;
    }
    // At zero the path has shrunk to a point, which round caps could still show as a dot.
    if (p > 0) {
        QPen pen(Qt::white, std::max(0.12 * size, 1.6), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(check);
    }
    painter.restore();
}
