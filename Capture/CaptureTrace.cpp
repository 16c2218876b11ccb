/*
 * Times the stages of a capture against one shared start. begin() stores a clock reading, and each
 * later mark passes that origin to write(), which logs the difference in milliseconds. The switch
 * is an atomic settled on first use, while origin, clock and sink share a mutex. An origin of zero
 * means no start yet, and marks are then dropped.
 */
#include "Capture/CaptureTrace.h"

#include "Platform/DefaultsStore.h"
#include "Platform/Log.h"
#include "Platform/Services.h"
#include "Settings/PreferenceKeys.h"

#include <atomic>
#include <chrono>
#include <mutex>

namespace {

enum : int { unread = -1, off = 0, on = 1 };

std::atomic<int> g_enabled{unread};
std::mutex g_lock; // origin, clock, sink
quint64 g_origin = 0;
CaptureTrace::Clock g_clock;
CaptureTrace::Sink g_sink;

quint64 now()
{
    {
        // The lock is not recursive and is held while a test clock runs, so that clock must not
        // call back into the trace.
        std::lock_guard lock(g_lock);
        if (g_clock)
            return g_clock();
    }
    return quint64(std::chrono::duration_cast<std::chrono::nanoseconds>(
                       std::chrono::steady_clock::now().time_since_epoch())
                       .count());
}

void emitLine(const QString& line)
{
    CaptureTrace::Sink sink;
    {
        std::lock_guard lock(g_lock);
        // Copied so that the sink runs unlocked and may use the trace itself.
        sink = g_sink;
    }
    if (sink)
        sink(line);
    else
        Platform::logCategory("com.morvex", "capture", line);
}

} // namespace

bool CaptureTrace::enabled()
{
    int state = g_enabled.load(std::memory_order_acquire);
    if (state == unread) {
        // Without a defaults store the answer is off, and it sticks until resetForTesting().
        const auto defaults = Platform::services().find<Platform::DefaultsStore>();
        const int read = defaults && defaults->boolValue(PreferenceKeys::traceCapture) ? on : off;
        // The first reader wins, so every thread sees one answer.
        g_enabled.compare_exchange_strong(state, read, std::memory_order_acq_rel);
        state = g_enabled.load(std::memory_order_acquire);
    }
    return state == on;
}

void CaptureTrace::begin()
{
    if (!enabled())
        return;
    // Read before the lock is taken, since now() takes the same one and would deadlock.
    const quint64 t = now();
    {
        std::lock_guard lock(g_lock);
        g_origin = t;
    }
    emitLine(QStringLiteral("──── t0 press"));
}

quint64 CaptureTrace::originNanoseconds()
{
    std::lock_guard lock(g_lock);
    return g_origin;
}

void CaptureTrace::write(quint64 origin, const QString& message)
{
    // The difference is unsigned, so the origin must not lie ahead of the clock. An origin of
    // 1,000,000 and a clock at 3,500,000 give 2.5 ms.
    const double elapsed = double(now() - origin) / 1'000'000.0;
    emitLine(formatLine(elapsed, message));
}

QString CaptureTrace::formatLine(double elapsedMilliseconds, const QString& message)
{
    return QString::asprintf("%8.1fms  ", elapsedMilliseconds) + message;
}

void CaptureTrace::setClockForTesting(Clock clock)
{
    std::lock_guard lock(g_lock);
    g_clock = std::move(clock);
}

void CaptureTrace::setSinkForTesting(Sink sink)
{
    std::lock_guard lock(g_lock);
    g_sink = std::move(sink);
}

void CaptureTrace::resetForTesting()
{
    // A test clock and sink stay installed; only the start and the switch are forgotten.
    std::lock_guard lock(g_lock);
    g_origin = 0;
    g_enabled.store(unread, std::memory_order_release);
}
