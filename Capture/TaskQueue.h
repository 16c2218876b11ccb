#pragma once

#include <QtGlobal>

#include <chrono>
#include <functional>

// Work run one item at a time, in order, off the caller's thread.
class TaskQueue {
public:
    using Id = quint64;
    virtual ~TaskQueue() = default;

    virtual void async(std::function<void()> work) = 0;
    // Runs `work` after `delay`, unless cancelled first.
    virtual Id asyncAfter(std::chrono::milliseconds delay, std::function<void()> work) = 0;
    virtual void cancel(Id id) = 0;
};
