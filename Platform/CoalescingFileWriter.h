#pragma once

#include "Platform/AtomicFileWriter.h"

#include <QByteArray>
#include <QString>
#include <QThreadPool>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

// Keeps one file up to date from a background thread: each change schedules a write, and
// changes that come while a write runs are folded into the next one, so a burst costs one
// write and a slow or stalled disk never holds up the caller. Every write goes through
// AtomicFileWriter and its outcome is reported. A write that failed (a full disk) is tried
// again: at once with the next change, on its own after a while, and once more at flush(), so
// what changed meanwhile still reaches the disk once it can.
class CoalescingFileWriter {
public:
    // Makes the file's bytes; runs on the writer thread, again for each new try of a write that
    // failed. Nothing: no write this time.
    using Contents = std::function<std::optional<QByteArray>()>;
    // The outcome of each write, on the writer thread.
    using Report = std::function<void(const AtomicFileWriter::Result&)>;

    CoalescingFileWriter(QString path, Report report, std::optional<unsigned> permissions = std::nullopt);
    ~CoalescingFileWriter(); // finishes the scheduled write (as flush() does)
    CoalescingFileWriter(const CoalescingFileWriter&) = delete;
    CoalescingFileWriter& operator=(const CoalescingFileWriter&) = delete;

    // The newest contents win over any not written yet. `afterWrite` runs on the writer thread
    // once a write of these contents, or of newer ones, has worked: files the new contents no
    // longer name may go then, never while the file on disk still names them. While writes
    // fail it waits for the first that works.
    void schedule(Contents contents, std::function<void()> afterWrite = {});
    // Waits until everything scheduled so far is written, or its write has failed; a write
    // that had failed is tried once more first.
    void flush();

    // How long after a failed write it is tried again.
    static constexpr std::chrono::milliseconds standardRetryDelay{15'000};
    void setRetryDelay(std::chrono::milliseconds delay);

    QString path() const { return m_path; }

private:
    void startLocked();
    void drain();

    const QString m_path;
    const Report m_report;
    const std::optional<unsigned> m_permissions;
    std::mutex m_mutex;
    std::condition_variable m_idle; // the drain ended, or waits to try a failed write again
    std::condition_variable m_wake; // for the drain's wait
    std::optional<Contents> m_next; // what to write next; after a failure, the failed contents
    std::vector<std::function<void()>> m_afterNext; // what waits for a write of m_next that works
    std::chrono::milliseconds m_retryDelay = standardRetryDelay;
    bool m_running = false;
    bool m_failing = false;   // the last write failed
    bool m_writeNow = false;  // a change or a flush came: no wait before the next try
    bool m_waiting = false;   // the drain waits to try a failed write again, and nothing came
    bool m_stopping = false;  // the writer goes: what still fails is given up
    QThreadPool m_thread;     // last: ends before the rest goes
};
