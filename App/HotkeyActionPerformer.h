#pragma once

#include "Models/CaptureMode.h"
#include "Models/HotkeyAction.h"

#include <functional>

// Carries out a hot-key action through the parts of the application that do the work. The
// capture coordinator and the history strip install their targets when they come into being;
// until then an action without a target is logged once and does nothing.
class HotkeyActionPerformer {
public:
    struct Targets {
        std::function<void(CaptureMode)> capture;
        std::function<void()> reopenClosedCapture;
        // Dismisses the open history strip (animated), else presents it.
        std::function<void()> toggleHistoryStrip;
    };

    static void setTargets(Targets targets);

    // Main thread only.
    static void perform(HotkeyAction action);
};
