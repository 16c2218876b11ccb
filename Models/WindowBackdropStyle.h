/*
 * Pairs each window background with its stored text. The match is exact, so renaming a text would
 * leave values saved under the old one unreadable.
 */
#pragma once

#include "Models/RawValue.h"

// Background given to window shots.
enum class WindowBackdropStyle { wallpaper, transparent, solidColor, trimShadow };

template <>
struct RawValues<WindowBackdropStyle> {
    static constexpr std::array cases{
        std::pair{WindowBackdropStyle::wallpaper, "wallpaper"},
        std::pair{WindowBackdropStyle::transparent, "transparent"},
        std::pair{WindowBackdropStyle::solidColor, "solidColor"},
        std::pair{WindowBackdropStyle::trimShadow, "trimShadow"},
    };
};
