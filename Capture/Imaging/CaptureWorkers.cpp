/*
 * Runs jobs on one process-wide thread pool and counts them, so that an owner can wait for its own
 * work alone. A job is counted before it is queued or started and counted off after it has run;
 * wait() sleeps until that count is zero. In serial order a single runner on the pool drains a
 * queue, so jobs follow each other without holding a thread while idle. Closing has to come before
 * waiting, or new jobs could keep the count up.
 */
#include "Capture/Imaging/CaptureWorkers.h"

#include <QThread>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace CaptureWorkers {

QThreadPool& pool()
{
    static QThreadPool workers;
    static const bool sized = [] {
        workers.setMaxThreadCount(std::max(2, QThread::idealThreadCount()));
        return true;
    }();
    (void)sized;
    return workers;
}

void lendThreadWhile(const std::function<void()>& wait)
{
    QThreadPool& workers = pool();
    if (!workers.contains(QThread::currentThread())) {
        wait();
        return;
    }
    // Lets the pool start another thread in place of this blocked one. Without it, with four
    // threads all waiting for queued jobs, none of those jobs could start.
    workers.releaseThread();
    wait();
    workers.reserveThread();
}

// Jobs hold this through a shared pointer too, so finishedOne() still has a valid mutex if the
// Tasks goes as soon as the count reaches zero.
struct Tasks::State {
    Order order = Order::any;
    mutable std::mutex mutex;
    std::condition_variable ended;
    std::deque<std::function<void()>> queue; // serial only: what waits its turn
    bool draining = false;
    bool closed = false;
    int pending = 0;

    void finishedOne()
    {
        std::lock_guard lock(mutex);
        --pending;
        ended.notify_all();
    }
};

Tasks::Tasks(Order order) : m_state(std::make_shared<State>())
{
    m_state->order = order;
    pool(); // made first, so that it outlives a Tasks that lives as long as the process
}

Tasks::~Tasks()
{
    close();
    wait();
}

bool Tasks::post(std::function<void()> job)
{
    const std::shared_ptr<State> state = m_state;
    {
        std::lock_guard lock(state->mutex);
        if (state->closed)
            return false;
        // Counted under the lock that checked `closed`: after close() returns, no job can slip
        // past a following wait().
        ++state->pending;
        if (state->order == Order::serial) {
            state->queue.push_back(std::move(job));
            // Of three quick posts the first starts the runner and the other two just queue.
            if (state->draining)
                return true;
            state->draining = true;
        }
    }
    if (state->order == Order::any) {
        pool().start([state, job = std::move(job)] {
            job();
            state->finishedOne();
        });
        return true;
    }
    // One runner at a time takes the queue in order; it ends when the queue is empty.
    pool().start([state] {
        for (;;) {
            std::function<void()> next;
            {
                std::lock_guard lock(state->mutex);
                if (state->queue.empty()) {
                    // Cleared under the same lock as the emptiness test, so a job posted now
                    // either is seen by this runner or starts a new one.
                    state->draining = false;
                    return;
                }
                next = std::move(state->queue.front());
                state->queue.pop_front();
            }
            // Run outside the lock, so a job may itself post to the same Tasks.
            next();
            state->finishedOne();
        }
    });
    return true;
}

void Tasks::close()
{
    std::lock_guard lock(m_state->mutex);
    m_state->closed = true;
}

bool Tasks::isClosed() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->closed;
}

// Must not be called from one of this Tasks' own jobs: that job is still counted, so the count
// could not reach zero.
void Tasks::wait()
{
    lendThreadWhile([this] {
        std::unique_lock lock(m_state->mutex);
        m_state->ended.wait(lock, [this] { return m_state->pending == 0; });
    });
}

int Tasks::pending() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->pending;
}

Tasks& shared()
{
    static Tasks tasks;
    return tasks;
}

Tasks& sharedInOrder()
{
    static Tasks tasks(Tasks::Order::serial);
    return tasks;
}

} // namespace CaptureWorkers
