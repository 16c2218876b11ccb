#pragma once

#include "Models/CaptureResult.h"
#include "QuickAccess/ToastContent.h"

#include <optional>

// What the capture road asks of the one toast panel.
class ToastInterface {
public:
    virtual ~ToastInterface() = default;
    // Shows `content` on the display (none: the main display), replacing the current toast.
    virtual void present(const ToastContent& content, std::optional<DisplayId> display, bool sound) = 0;
    // Hides the shown toast while a capture runs, and brings it back.
    virtual void setHiddenForCapture(bool hidden) = 0;
};
