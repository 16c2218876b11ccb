#pragma once

#include "QuickAccess/Toasts/ToastScheduler.h"

// Schedules on the Qt event loop with single-shot timers.
class ToastTimerScheduler : public ToastScheduler {
public:
    std::shared_ptr<Work> after(double seconds, std::function<void()> work) override;
};
