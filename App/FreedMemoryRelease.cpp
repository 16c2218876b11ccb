/*
 * A single-shot timer gathers the requests and then hands one release to the global thread pool.
 */
#include "App/FreedMemoryRelease.h"

#include "Platform/FreedHeap.h"

#include <QThreadPool>

FreedMemoryRelease::FreedMemoryRelease(std::function<void()> release, int delayMs, QObject* parent)
    : QObject(parent), m_release(std::move(release))
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(delayMs);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (m_release)
            QThreadPool::globalInstance()->start(m_work.wrap(m_release));
    });
}

FreedMemoryRelease::~FreedMemoryRelease()
{
    m_timer.stop();
    m_work.close();
}

// Starting a running timer restarts its interval: with the default 500 ms, asks at 0 and 300 ms
// release once, at 800 ms.
void FreedMemoryRelease::schedule() { m_timer.start(); }

void FreedMemoryRelease::trimHeaps() { Platform::releaseFreedHeap(); }
