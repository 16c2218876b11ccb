#pragma once

#include "Capture/Selection/SelectionCapture.h"
#include "Capture/Selection/SelectionResult.h"
#include "Platform/Rect.h"

#include <QList>

#include <functional>
#include <optional>

enum class SelectionMode { area, window };

// The selection overlay as the capture road uses it: one session at a time over every display.
class SelectionOverlayInterface {
public:
    virtual ~SelectionOverlayInterface() = default;

    // Builds the overlay windows ahead of time so the first session opens at once.
    virtual void prewarm() = 0;
    // Starts a session in `mode` on every display; `completion` is called exactly once, on the
    // main thread, after the overlays are dismissed. For an area result the frozen images stay
    // in frozenScreens(); otherwise they are dropped.
    virtual void begin(SelectionMode mode, std::function<void(const SelectionResult&)> completion) = 0;
    // Ends a live session with a cancellation; nothing without one.
    virtual void cancel() = 0;
    // Lays the session's frozen display images under the live overlays as they arrive.
    virtual void applyFrozenImages() = 0;
    // The selection drawn in the live session, if any.
    virtual std::optional<Platform::Rect> currentSelection() const = 0;
    // The frozen images of the session (empty without freezing); the caller takes them after an
    // area result, leaving the list empty.
    virtual QList<SelectionCapture::FrozenScreen> takeFrozenScreens() = 0;
    // The frozen images of the live session, left in place.
    virtual const QList<SelectionCapture::FrozenScreen>& frozenScreens() const = 0;
    // Called whenever the user toggles the live session between area and window picking.
    virtual void setOnModeChanged(std::function<void(SelectionMode)> callback) = 0;
    // Called whenever the live session's selection changes (currentSelection() holds it).
    virtual void setOnSelectionChanged(std::function<void()> callback) = 0;
};
