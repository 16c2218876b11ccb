/*
 * Runs delayed work from single-shot Qt timers; the timer's closure shares the returned item, so a
 * cancelled item still sees its timer fire but skips the work.
 */
#include "QuickAccess/Toasts/ToastTimerScheduler.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <cmath>

std::shared_ptr<ToastScheduler::Work> ToastTimerScheduler::after(double seconds, std::function<void()> work)
{
    auto item = std::make_shared<Work>();
    // Negative delays count as zero; 0.26 seconds becomes 260.
    const int ms = static_cast<int>(std::lround(std::max(0.0, seconds) * 1000));
    QTimer::singleShot(ms, QCoreApplication::instance(), [item, work = std::move(work)] {
        if (!item->isCancelled())
            work();
    });
    return item;
}
