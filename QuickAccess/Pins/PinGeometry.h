#pragma once

#include "Platform/Rect.h"

#include <QList>
#include <QRect>
#include <QSize>
#include <QSizeF>

#include <optional>

// The size and place a new pin opens with: the capture in points (its pixels over the scale of
// the screen it opens on), the longer side at most 700, at least 120 × 90, under a 34-point
// title bar, at the top right of the visible frame inset by 24.
struct PinGeometry {
    static constexpr double chromeHeight = 34;
    static constexpr double longestSide = 700;
    static constexpr double minWidth = 120;
    static constexpr double minHeight = 90;
    static constexpr double resizeFloor = 160;
    static constexpr double inset = 24;

    double imageWidth = 0;
    double imageHeight = 0;
    // Of the image area after the minimums; resizing keeps it.
    double aspect = 1;
    double minImageWidth = 0;

    // A non-positive scale counts as 1.
    static PinGeometry forImage(QSize pixels, double screenScale);
    QSizeF windowSize() const { return {imageWidth, imageHeight + chromeHeight}; }
    // Global points (y up).
    Platform::Rect placed(const Platform::Rect& visibleFrame) const;

    struct Screen {
        QRect frame;
        QRect visibleFrame;
    };
    // Where a pin at `pin` (root coordinates) goes when no screen shows any of it: into the
    // visible frame of the nearest screen, its top left kept inside where it is too large.
    // None while a screen shows it, or when there is no screen.
    static std::optional<QPoint> broughtBack(const QRect& pin, const QList<Screen>& screens);
};
