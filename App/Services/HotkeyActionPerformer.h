#pragma once

#include "Models/CaptureMode.h"
#include "Models/HotkeyAction.h"

#include <functional>

// Carries out a hot-key action through the parts of the application that do the work: the
// composition root installs the capture coordinator's captures and reopening, and the history
// strip its toggle when it comes into being. Until then an action without a target is logged
// once and does nothing.
class HotkeyActionPerformer {
public:
    struct Targets {
        std::function<void(CaptureMode)> capture;
        std::function<void()> reopenClosedCapture;
        // Dismisses the open history strip (animated), else presents it.
        std::function<void()> toggleHistoryStrip;
    };

    // No targets: what the performer has before the composition root installs its own.
    static Targets defaultTargets();
    static void setTargets(Targets targets);
    static void setHistoryStripToggle(std::function<void()> toggle);

    // Main thread only.
    static void perform(HotkeyAction action);
};
