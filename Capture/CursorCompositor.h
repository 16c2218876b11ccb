#pragma once

#include "Platform/WindowServer.h"

#include <QImage>

#include <optional>

// Draws the current pointer into a fresh grab of one whole display, since X11 grabs never
// show it. Keeps no state.
class CursorCompositor {
public:
    // A copy of `grab` with the pointer drawn where it is now, its hot spot on the pointer's
    // pixel; nothing when the pointer or the display cannot be had (callers keep the grab).
    static std::optional<QImage> drawPointer(const QImage& grab, const Platform::DisplayInfo& screen);

    // The same with the pointer given, for callers that read it themselves.
    static std::optional<QImage> drawPointer(const QImage& grab, const Platform::DisplayInfo& screen,
                                             const Platform::PointerImage& pointer, Platform::Point location);

    // The standard arrow, for a server that reports no pointer image.
    static Platform::PointerImage arrowPointer();
};
