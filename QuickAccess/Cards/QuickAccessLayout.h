#pragma once

#include "Models/PreviewPosition.h"
#include "Platform/Rect.h"
#include "Platform/WindowServer.h"

#include <QRectF>

#include <optional>
#include <vector>

namespace Platform {
class DefaultsStore;
}

// Where the cards of a pile go. Global screen points (origin at the bottom left of the
// primary display, y up); a panel is converted to root coordinates only where it is placed.
// Pure functions.
class QuickAccessLayout {
public:
    QuickAccessLayout() = delete;

    // Sizes at scale 1; all but the bar and the margins grow with the display's scale.
    static constexpr double cardW = 200;
    static constexpr double cardH = 142;
    static constexpr double cardGap = 22;
    static constexpr double panelInset = 24;
    static constexpr double closeAllBarHeight = 28;
    static constexpr double margin = 12;
    static constexpr double heightReserve = 24;
    static constexpr int mostCards = 6;

    // The corner stored under "previewPosition"; anything else is bottom right.
    static PreviewPosition corner(const Platform::DefaultsStore& defaults);

    // Cards are drawn larger on big, coarse displays and smaller on small dense ones: between
    // 0.7 and 1.25. `physicalMM` is the glass in millimetres, 0 where unknown.
    static double scale(double frameWidthPoints, Platform::Size physicalMM);
    // No display: 1.
    static double scale(const std::optional<Platform::DisplayInfo>& display);

    // The slots of `count` cards in a panel of that size, highest first, in the panel's own
    // coordinates (top left, y down): what the column view draws and, converted to the screen,
    // what the controller takes the pointer on.
    static std::vector<QRectF> columnSlots(int count, PreviewPosition position, QSizeF panelSize, double scale);
    // The same slots on the screen, for a panel with that frame.
    static std::vector<Platform::Rect> cardRects(int count, PreviewPosition position, const Platform::Rect& panelFrame,
                                                 double scale);

    // How many cards a display with this visible height holds: 1 to 6.
    static int maxVisibleCards(double visibleHeight, double scale);

    // The pile panel for `count` cards in the corner of the visible frame; none for no cards.
    static std::optional<Platform::Rect> panelFrame(int count, PreviewPosition position, const Platform::Rect& visibleFrame,
                                                    double scale);
    // The close-all bar's frame inside a panel of that width, in the panel's own y-up space.
    static Platform::Rect closeAllBarFrame(double panelWidth, double scale);

    // What of a pile takes the pointer. `flashing` tells, per slot (highest first), whether
    // its card shows a confirmation badge below it; `closeAllPill` is the pill in the panel's
    // own y-up space, zero until the bar reports it.
    struct SolidRegionInput {
        std::vector<Platform::Rect> cardSlots;
        std::vector<bool> flashing;
        bool hovering = false;
        Platform::Rect panelFrame;
        Platform::Rect closeAllPill;
        PreviewPosition position = PreviewPosition::bottomRight;
        double scale = 1;
    };
    static std::vector<Platform::Rect> solidRegion(const SolidRegionInput& input);

    // Where a hidden pile's restore pill rests: centred on the pile's column, flush with the
    // visible frame's edge.
    static Platform::Rect restorePillRestFrame(Platform::Size pill, const Platform::Rect& visibleFrame, double scale,
                                               PreviewPosition position);

    // In the panel's content: the spare room of a close-all pill not reported yet.
    static constexpr double fallbackPillWidth = 160;
    static constexpr double pillOutset = 6;
    static constexpr double flashExtension = 14;
};
