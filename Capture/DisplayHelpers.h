#pragma once

#include "Platform/WindowServer.h"

#include <optional>

class QWidget;

// Finding displays by id and by pointer, centring a window on the display in use and bringing
// one forward.
class DisplayHelpers {
public:
    // The first display whose frame holds the pointer (top edge in, bottom edge out), else the
    // primary display, which may itself be absent.
    static std::optional<Platform::DisplayInfo> screenUnderMouse();
    static std::optional<Platform::DisplayInfo> screen(Platform::DisplayId id);
    static std::optional<Platform::DisplayInfo> mainScreen();

    // Whether a pointer location counts as on a display frame.
    static bool mouseInRect(Platform::Point p, const Platform::Rect& frame);

    // Origin (global points) that centres a window of this size in the visible frame; neither
    // rounded nor clamped.
    static Platform::Point centeredOrigin(Platform::Size window, const Platform::Rect& visibleFrame);

    // Moves a top-level window to the centre of the visible frame of the display under the
    // pointer (else the primary display, else the desktop's own centring).
    static void centerOnActiveScreen(QWidget& window);

    // Shows a top-level window, out of its minimised state, in front and active.
    static void bringToFront(QWidget& window);
};
