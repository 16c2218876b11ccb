#pragma once

#include "Capture/TaskQueue.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

// A TaskQueue on one thread of its own. Work still pending when it is destroyed is dropped.
class SerialQueue : public TaskQueue {
public:
    SerialQueue();
    ~SerialQueue() override;
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    void async(std::function<void()> work) override;
    Id asyncAfter(std::chrono::milliseconds delay, std::function<void()> work) override;
    void cancel(Id id) override;

private:
    using Clock = std::chrono::steady_clock;
    void run();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    // By due time, then by order of submission.
    std::map<std::pair<Clock::time_point, Id>, std::function<void()>> m_pending;
    Id m_next = 1;
    bool m_stopping = false;
    std::thread m_thread; // last: it starts once everything else exists
};
