#pragma once

#include "Platform/TaskScope.h"

#include <QObject>
#include <QTimer>

#include <functional>

// Gives memory the allocator holds free back to the system once the captures have settled:
// frames and their encodings are megabytes each, and the heaps keep what they freed. Asked
// after each capture's work is handed on; a burst of asks releases once, a moment after the
// last, off the main thread. Going, it waits for a release that runs. Main thread only.
class FreedMemoryRelease : public QObject {
    Q_OBJECT
public:
    // `release` runs on a pool thread; the default trims every heap of the process.
    explicit FreedMemoryRelease(std::function<void()> release = trimHeaps, int delayMs = 500, QObject* parent = nullptr);
    ~FreedMemoryRelease() override;

    void schedule();

    static void trimHeaps();

private:
    std::function<void()> m_release;
    QTimer m_timer;
    Platform::TaskScope m_work;
};
