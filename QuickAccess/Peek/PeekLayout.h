#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

// Where the peek's image goes on a display (points, top left, y down): as large as fits the
// safe area, at most three times its natural size and 80 % of the display, and clear of the
// source's own panel: centred with a narrowed box when the panel lies to one side, else in the
// largest band beside it.
class PeekLayout {
public:
    // `chrome` is taken from the height: the hint line stands below the image.
    PeekLayout(QSizeF bounds, const QRectF& safe, const QRectF& avoid, QSizeF natural, double chrome);

    QPointF center;
    QSizeF size; // zero when nothing fits

    static constexpr double avoidMargin = 16;
    static constexpr double bandMargin = 12;
    static constexpr double fallbackSide = 240;
    static constexpr double maxZoom = 3;
};
