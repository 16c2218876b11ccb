#pragma once

#include "Platform/WindowServer.h"

#include <QImage>


// Draws the current pointer into a fresh grab of one whole display, since X11 grabs never
// show it. Keeps no state.
class CursorCompositor {
public:
    // Draws the pointer into `grab` where it is now, its hot spot on the pointer's pixel, in the
    // grab's own format (an opaque grab stays opaque, and no frame is converted or copied
    // unless it is shared). False, with the grab untouched, when the pointer or the display
    // cannot be had.
    static bool drawPointer(QImage& grab, const Platform::DisplayInfo& screen);

    // The same with the pointer given, for callers that read it themselves.
    static bool drawPointer(QImage& grab, const Platform::DisplayInfo& screen, const Platform::PointerImage& pointer,
                            Platform::Point location);

    // The standard arrow, for a server that reports no pointer image.
    static Platform::PointerImage arrowPointer();
};
