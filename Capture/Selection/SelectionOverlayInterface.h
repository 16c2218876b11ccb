#pragma once

#include "Platform/Rect.h"

#include <functional>
#include <optional>

enum class SelectionMode { area, window };

// What the coordinator asks of the live selection overlay session.
class SelectionOverlayInterface {
public:
    virtual ~SelectionOverlayInterface() = default;
    // Ends a live session with a cancellation; nothing without one.
    virtual void cancel() = 0;
    // The selection drawn in the live session, if any.
    virtual std::optional<Platform::Rect> currentSelection() const = 0;
    // Called whenever the user toggles the live session between area and window picking.
    virtual void setOnModeChanged(std::function<void(SelectionMode)> callback) = 0;
};
