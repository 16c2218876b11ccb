/*
 * Reports no selection at any time and discards the mode callback, so no mode change is ever
 * announced through it.
 */
#pragma once

#include "Capture/Selection/SelectionOverlayInterface.h"

// Until the selection overlay exists: never live.
class SelectionOverlayStandIn : public SelectionOverlayInterface {
public:
    void prewarm() {}
    void cancel() override {}
    std::optional<Platform::Rect> currentSelection() const override { return std::nullopt; }
    void setOnModeChanged(std::function<void(SelectionMode)>) override {}
};
