/*
 * Records loads, starts and plays for tests without making a sound. Every method takes the same
 * mutex, so one thread may play while another reads the records.
 */
#include "Platform/Fake/FakeSoundOutput.h"

namespace Platform::Fake {

void FakeSoundOutput::setMissing(const QSet<QString>& paths)
{
    std::lock_guard lock(m_mutex);
    m_missing = paths;
}

void FakeSoundOutput::setStartFails(bool fails)
{
    std::lock_guard lock(m_mutex);
    m_startFails = fails;
}

QList<int> FakeSoundOutput::played() const
{
    std::lock_guard lock(m_mutex);
    // Copied while the lock is held, so later plays don't alter the list a test is reading.
    return m_played;
}

int FakeSoundOutput::startCount() const
{
    std::lock_guard lock(m_mutex);
    return m_starts;
}

QList<QString> FakeSoundOutput::loadedPaths() const
{
    std::lock_guard lock(m_mutex);
    return m_loaded;
}

bool FakeSoundOutput::load(int, const QString& path)
{
    std::lock_guard lock(m_mutex);
    if (m_missing.contains(path))
        return false;
    m_loaded.append(path);
    return true;
}

bool FakeSoundOutput::start()
{
    std::lock_guard lock(m_mutex);
    ++m_starts;
    // A failed start also ends a running state left by an earlier successful one.
    m_running = !m_startFails;
    return m_running;
}

bool FakeSoundOutput::isRunning()
{
    std::lock_guard lock(m_mutex);
    return m_running;
}

void FakeSoundOutput::stop()
{
    std::lock_guard lock(m_mutex);
    m_running = false;
}

void FakeSoundOutput::play(int cue)
{
    std::lock_guard lock(m_mutex);
    // A cue played while stopped is dropped, not queued for the next start.
    if (m_running)
        m_played.append(cue);
}

} // namespace Platform::Fake
