#pragma once

#include <QString>

#include <concepts>
#include <functional>

// Opt-in stopwatch for the road of one capture: a hot-key press starts it, each stage logs the
// milliseconds since that press ("com.morvex" / "capture"). Off unless "traceCapture" is true,
// read once per process.
class CaptureTrace {
public:
    static void begin();

    // `message` is called only when the line is really logged.
    template <std::invocable F>
    static void mark(F&& message)
    {
        if (!enabled())
            return;
        const quint64 origin = originNanoseconds();
        if (origin == 0)
            return;
        write(origin, std::forward<F>(message)());
    }

    static bool enabled();

    // "%8.1fms  " then the message.
    static QString formatLine(double elapsedMilliseconds, const QString& message);

    // Monotonic nanoseconds; a sink for the lines. Tests swap both and re-read the switch.
    using Clock = std::function<quint64()>;
    using Sink = std::function<void(const QString& line)>;
    static void setClockForTesting(Clock clock);
    static void setSinkForTesting(Sink sink);
    static void resetForTesting();

private:
    static quint64 originNanoseconds();
    static void write(quint64 origin, const QString& message);
};
