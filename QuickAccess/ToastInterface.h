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
    // Takes the shown toast away; animated slides it out.
    virtual void dismiss(bool animated) = 0;
    // Replaces the shown toast's content in place (its buttons also close it, its countdown
    // starts again) or, when none shows, presents it on the display of the last toast.
    virtual void updateInPlace(const ToastContent& content, bool sound) = 0;
};
