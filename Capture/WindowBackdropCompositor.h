#pragma once

#include "Platform/WindowServer.h"

#include <QColor>
#include <QFuture>
#include <QImage>
#include <QRectF>

#include <optional>

class QPainter;

// Sets a window shot on a larger canvas: the window centred with a margin, a soft drop shadow
// under it, and behind it the wallpaper, a colour, the fallback gradient or nothing. Also
// fetches and caches the desktop's wallpaper. Safe from any thread.
class WindowBackdropCompositor {
public:
    struct Background {
        enum class Kind { color, wallpaper, transparent, gradient };
        Kind kind = Kind::transparent;
        QColor color;
        QImage image;

        static Background filled(const QColor& color) { return {Kind::color, color, {}}; }
        static Background wallpaper(const QImage& image) { return {Kind::wallpaper, {}, image}; }
        static Background transparent() { return {Kind::transparent, {}, {}}; }
        static Background gradient() { return {Kind::gradient, {}, {}}; }
    };

    struct Shadow {
        double offset = 0; // downwards, pixels
        double blur = 0;   // radius, pixels
    };

    // The window on the background; null when the canvas cannot be made.
    static QImage composite(const QImage& window, const Background& background);

    // The larger of 48 and 7 % of the window's longer side.
    static int canvasPadding(const QImage& window);
    static Shadow shadow(const QImage& window);

    // Scaled to cover `target`, centred, the overhang cut equally on both sides.
    static void drawScaledToFill(const QImage& image, const QRectF& target, QPainter& painter);
    static void drawFallbackGradient(const QRectF& target, QPainter& painter);

    // The display's wallpaper, its longer side at most `maxPixelSize`: the root window's
    // background picture. Reused for 60 seconds per display and size. Null when it cannot be had.
    static QFuture<QImage> captureWallpaper(Platform::DisplayId display, int maxPixelSize);
    static std::optional<QImage> cachedDesktop(Platform::DisplayId display, int pixelSize);

    // The decoded picture file, remembered with the file's modification time so that a
    // changed wallpaper is read again. Null for no file or one that does not decode.
    static QImage cachedWallpaper(const std::optional<QString>& file);

    static void resetCachesForTesting();
};
