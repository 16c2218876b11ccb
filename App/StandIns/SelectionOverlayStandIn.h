#pragma once

#include "App/StandIns/StandInLog.h"
#include "Capture/Selection/SelectionOverlayInterface.h"

// Until the selection overlay exists: every session ends at once, cancelled.
class SelectionOverlayStandIn : public SelectionOverlayInterface {
public:
    void prewarm() override {}
    void begin(SelectionMode, std::function<void(const SelectionResult&)> completion) override
    {
        logStandInOnce(QStringLiteral("the selection overlay"));
        completion(SelectionResult::cancelled());
    }
    void cancel() override {}
    void applyFrozenImages() override {}
    QList<SelectionCapture::FrozenScreen> takeFrozenScreens() override { return {}; }
    std::optional<Platform::Rect> currentSelection() const override { return std::nullopt; }
    void setOnModeChanged(std::function<void(SelectionMode)>) override {}
};
