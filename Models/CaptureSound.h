#pragma once

#include "Models/RawValue.h"

// Shutter sound: silent, the desktop's screen-capture sound, a pop.
enum class CaptureSound { none, apple, pop };

template <>
struct RawValues<CaptureSound> {
    static constexpr std::array cases{
        std::pair{CaptureSound::none, "none"},
        std::pair{CaptureSound::apple, "apple"},
        std::pair{CaptureSound::pop, "pop"},
    };
};
