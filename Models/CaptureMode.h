#pragma once

#include "Models/RawValue.h"

// How a capture is taken; raw values are also stored in the history index.
enum class CaptureMode { area, window, fullScreen, lastArea, ocrRegion, timed };

template <>
struct RawValues<CaptureMode> {
    static constexpr std::array cases{
        std::pair{CaptureMode::area, "area"},
        std::pair{CaptureMode::window, "window"},
        std::pair{CaptureMode::fullScreen, "fullScreen"},
        std::pair{CaptureMode::lastArea, "lastArea"},
        std::pair{CaptureMode::ocrRegion, "ocrRegion"},
        std::pair{CaptureMode::timed, "timed"},
    };
};
