#pragma once

#include "Platform/Size.h"

// The sizes of an editor window: the size the image first shows at, the window that holds it
// with its bars, and how far a resize may go. Pure; all sizes in points unless they say pixels.
class EditorLayout {
public:
    EditorLayout() = delete;

    // The bars above and below the canvas, and the room of the window buttons in the top bar.
    static constexpr double topBarHeight = 52;
    static constexpr double actionBarHeight = 56;
    static constexpr double leadingInset = 78;
    static constexpr double trailingInset = 12;
    static constexpr double minimumWidth = 1000;
    static constexpr double minimumHeight = 200;
    // What is assumed when no screen can be found.
    static constexpr Platform::Size fallbackScreen{1440, 900};

    // The point size the image first shows at on a screen of `screen` visible points: its
    // captured size, shrunk to fit the room, or a small image grown towards 640 × 400 (at
    // most threefold, never beyond the room).
    static Platform::Size displaySize(Platform::Size pixel, double deviceScale, Platform::Size screen);

    struct WindowSizes {
        Platform::Size display;        // the image in the editor: the annotations' space
        Platform::Size content;        // the window
        Platform::Size minimumContent; // the smallest the window may become
    };
    // Everything a new editor window of this image is sized by.
    static WindowSizes windowSizes(Platform::Size pixel, double deviceScale, Platform::Size visible);
};
