/*
 * Runs submitted work on one thread, earliest due time first. Submitters and the worker share a
 * map under one mutex, and the condition variable wakes the worker when an entry is added or the
 * queue is stopping.
 */
#include "Capture/SerialQueue.h"

SerialQueue::SerialQueue() : m_thread([this] { run(); }) {}

SerialQueue::~SerialQueue()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    // Waits for work that is already running, so the queue must not be destroyed from its own
    // work.
    m_thread.join();
}

void SerialQueue::async(std::function<void()> work)
{
    asyncAfter(std::chrono::milliseconds(0), std::move(work));
}

TaskQueue::Id SerialQueue::asyncAfter(std::chrono::milliseconds delay, std::function<void()> work)
{
    Id id;
    {
        std::lock_guard lock(m_mutex);
        id = m_next++;
        m_pending.emplace(std::pair(Clock::now() + delay, id), std::move(work));
    }
    m_wake.notify_all();
    return id;
}

void SerialQueue::cancel(Id id)
{
    std::lock_guard lock(m_mutex);
    for (auto it = m_pending.begin(); it != m_pending.end(); ++it) {
        if (it->first.second == id) {
            m_pending.erase(it);
            return;
        }
    }
}

void SerialQueue::run()
{
    std::unique_lock lock(m_mutex);
    while (!m_stopping) {
        if (m_pending.empty()) {
            m_wake.wait(lock);
            continue;
        }
        const auto due = m_pending.begin()->first.first;
        if (Clock::now() < due) {
            m_wake.wait_until(lock, due);
            continue;
        }
        // The entry leaves the map before the lock is dropped, so running work can submit or
        // cancel here without a deadlock.
        std::function<void()> work = std::move(m_pending.begin()->second);
        m_pending.erase(m_pending.begin());
        lock.unlock();
        work();
        lock.lock();
    }
}
