#pragma once

#include "Platform/Rect.h"
#include "Platform/Size.h"

#include <QImage>
#include <QList>

#include <optional>

// Makes one image of an area that spans several displays out of the displays' own images.
// Pure functions: safe on any thread.
class MultiDisplayStitcher {
public:
    struct ScreenGeometry {
        Platform::Rect frame; // global points
        double scale = 1;     // pixels per point of the image held for the display
        friend bool operator==(const ScreenGeometry&, const ScreenGeometry&) = default;
    };

    struct Piece {
        int screenIndex = 0;
        Platform::Rect sourcePointRect; // points, relative to the display's frame origin, y up
        Platform::Rect destPixelRect;   // output pixels, from the output's top left, y down
        friend bool operator==(const Piece&, const Piece&) = default;
    };

    struct Plan {
        double scale = 1;
        Platform::Size pixelSize;
        QList<Piece> pieces;
        // The display holding the largest part; the earlier one of equal parts; 0 without pieces.
        int dominantScreenIndex() const;
    };

    // Nothing when the area is empty or overlaps no display (touching an edge does not count).
    static std::optional<Plan> plan(const Platform::Rect& globalRect, const QList<ScreenGeometry>& screens);

    // `images` is indexed like `screens`, each a grab of its whole display (top-left origin).
    // Parts without an image stay transparent.
    static std::optional<QImage> render(const Plan& plan, const QList<ScreenGeometry>& screens,
                                        const QList<QImage>& images);

    // Stands in for a display that has no image: one transparent pixel.
    static QImage placeholderImage();
};
