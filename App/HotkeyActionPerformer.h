#pragma once

#include "Models/CaptureMode.h"
#include "Models/HotkeyAction.h"

#include <functional>

// Carries out a hot-key action through the parts of the application that do the work: by
// default the shared capture coordinator for the captures and reopening. The history strip
// installs its target when it comes into being; until then (and while no coordinator is set
// up) an action without a target is logged once and does nothing.
class HotkeyActionPerformer {
public:
    struct Targets {
        std::function<void(CaptureMode)> capture;
        std::function<void()> reopenClosedCapture;
        // Dismisses the open history strip (animated), else presents it.
        std::function<void()> toggleHistoryStrip;
    };

    // The targets over CaptureCoordinator::shared(), without a history strip.
    static Targets defaultTargets();
    static void setTargets(Targets targets);
    static void setHistoryStripToggle(std::function<void()> toggle);

    // Main thread only.
    static void perform(HotkeyAction action);
};
