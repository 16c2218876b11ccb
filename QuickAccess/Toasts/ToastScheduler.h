#pragma once

#include <functional>
#include <memory>

// Delayed work on the main thread. The toast's timing all goes through one of these, so tests
// can drive its clock.
class ToastScheduler {
public:
    // One scheduled piece of work; cancelling it keeps it from running.
    class Work {
    public:
        void cancel() { m_cancelled = true; }
        bool isCancelled() const { return m_cancelled; }

    private:
        bool m_cancelled = false;
    };

    virtual ~ToastScheduler() = default;

    // Runs `work` after `seconds` unless the returned item is cancelled first.
    virtual std::shared_ptr<Work> after(double seconds, std::function<void()> work) = 0;
};
