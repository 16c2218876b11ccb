#pragma once

#include "Platform/AtomicFileWriter.h"

#include <QByteArray>
#include <QString>
#include <QThreadPool>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

// Keeps one file up to date from a background thread: each change schedules a write, and
// changes that come while a write runs are folded into the next one, so a burst costs one
// write and a slow or stalled disk never holds up the caller. Every write goes through
// AtomicFileWriter and its outcome is reported.
class CoalescingFileWriter {
public:
    // Makes the file's bytes; runs on the writer thread. Nothing: no write this time.
    using Contents = std::function<std::optional<QByteArray>()>;
    // The outcome of each write, on the writer thread.
    using Report = std::function<void(const AtomicFileWriter::Result&)>;

    CoalescingFileWriter(QString path, Report report, std::optional<unsigned> permissions = std::nullopt);
    ~CoalescingFileWriter(); // finishes the scheduled write
    CoalescingFileWriter(const CoalescingFileWriter&) = delete;
    CoalescingFileWriter& operator=(const CoalescingFileWriter&) = delete;

    // The newest contents win over any not written yet. `afterWrite` runs on the writer thread
    // once a write of these contents, or of newer ones, has ended, whether or not it worked
    // (files the new contents no longer name may go then, never before).
    void schedule(Contents contents, std::function<void()> afterWrite = {});
    // Waits until everything scheduled so far is written (or has failed).
    void flush();

    QString path() const { return m_path; }

private:
    void drain();

    const QString m_path;
    const Report m_report;
    const std::optional<unsigned> m_permissions;
    std::mutex m_mutex;
    std::condition_variable m_idle;
    std::optional<Contents> m_next;
    std::vector<std::function<void()>> m_afterNext; // what waits for the write of m_next
    bool m_running = false;
    QThreadPool m_thread;
};
