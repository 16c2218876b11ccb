/*
 * Folds bursts of changes into single writes by letting callers overwrite one pending slot,
 * m_next, while at most one drain() runs on a one-thread pool. Callers change state under m_mutex;
 * drain() takes the slot, drops the mutex for the slow work and locks again to record the outcome.
 * m_wake cuts the wait before a retry short, and m_idle tells flush() and the destructor that the
 * drain has ended or is waiting.
 */
#include "Platform/CoalescingFileWriter.h"

#include <iterator>
#include <utility>

CoalescingFileWriter::CoalescingFileWriter(QString path, Report report, std::optional<unsigned> permissions)
    : m_path(std::move(path)), m_report(std::move(report)), m_permissions(permissions)
{
    m_thread.setMaxThreadCount(1);
}

CoalescingFileWriter::~CoalescingFileWriter()
{
    // Has to come before m_stopping is set: a drain that sees m_stopping returns with m_next
    // unwritten.
    flush();
    std::unique_lock lock(m_mutex);
    m_stopping = true;
    m_wake.notify_all();
    m_idle.wait(lock, [this] { return !m_running; });
}

void CoalescingFileWriter::setRetryDelay(std::chrono::milliseconds delay)
{
    std::lock_guard lock(m_mutex);
    m_retryDelay = delay;
}

void CoalescingFileWriter::schedule(Contents contents, std::function<void()> afterWrite)
{
    std::lock_guard lock(m_mutex);
    m_next = std::move(contents);
    if (afterWrite)
        m_afterNext.push_back(std::move(afterWrite));
    startLocked();
}

// Writes m_next now: a drain waiting to try a failed write again goes at once.
void CoalescingFileWriter::startLocked()
{
    m_writeNow = true;
    m_waiting = false;
    if (m_running) {
        m_wake.notify_all();
        return;
    }
    m_running = true;
    m_thread.start([this] { drain(); });
}

void CoalescingFileWriter::drain()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        if (m_failing && m_next && !m_writeNow && !m_stopping) {
            m_waiting = true;
            m_idle.notify_all();
            m_wake.wait_for(lock, m_retryDelay, [this] { return m_writeNow || m_stopping; });
            m_waiting = false;
        }
        if (!m_next || m_stopping) {
            m_running = false;
            m_idle.notify_all();
            return;
        }
        m_writeNow = false;
        Contents contents = std::move(*m_next);
        m_next.reset();
        std::vector<std::function<void()>> after = std::exchange(m_afterNext, {});
        // Contents, report and afterWrite work run unlocked, so they may take locks that callers
        // of schedule() hold. DefaultsStore needs this: it schedules under its own mutex and takes
        // that mutex again in contents().
        lock.unlock();

        std::optional<AtomicFileWriter::Result> result;
        if (const std::optional<QByteArray> data = contents()) {
            result = AtomicFileWriter::replace(m_path, *data, m_permissions);
            if (m_report)
                m_report(*result);
        }
        const bool written = result && result->path;
        if (written) {
            for (const std::function<void()>& work : after)
                work();
        }

        lock.lock();
        // Contents that gave no bytes do not count as a failure: nothing is retried, but their
        // afterWrite work is still kept.
        m_failing = result && !result->path;
        if (!written) {
            // The file on disk is as it was: what waited for these contents waits for the next
            // write that works, before what came meanwhile.
            after.insert(after.end(), std::make_move_iterator(m_afterNext.begin()), std::make_move_iterator(m_afterNext.end()));
            m_afterNext = std::move(after);
            // Only when the slot is still empty; contents scheduled during the failed write are
            // newer and win.
            if (m_failing && !m_next)
                m_next = std::move(contents);
        }
    }
}

void CoalescingFileWriter::flush()
{
    std::unique_lock lock(m_mutex);
    const auto settled = [this] { return !m_running || m_waiting; };
    m_idle.wait(lock, settled);
    if (!m_running)
        return;
    // The last write failed and waits to be tried again: once more now.
    startLocked();
    m_idle.wait(lock, settled);
}
