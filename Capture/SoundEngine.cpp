/*
 * Plays short cues through one output that is started on demand and stopped after a quiet spell. A
 * request stamps its time, then either plays at once on the caller's thread or queues a start
 * followed by the play. Both paths end on the queue by renewing a single delayed release, which
 * compares the stamp with the clock before it stops the output.
 */
#include "Capture/SoundEngine.h"

#include "Capture/PopSound.h"
#include "Platform/SoundOutput.h"

#include <QStandardPaths>

SoundEngine::Paths SoundEngine::Paths::standard()
{
    auto themed = [](const QString& name) {
        return QStandardPaths::locate(QStandardPaths::GenericDataLocation,
                                      QStringLiteral("sounds/freedesktop/stereo/") + name);
    };
    return {themed(QStringLiteral("screen-capture.oga")), PopSound::ensureFile(), themed(QStringLiteral("complete.oga"))};
}

// m_clock is declared ahead of m_lastFire, so it is already set when the first reading is taken.
SoundEngine::SoundEngine(std::shared_ptr<Platform::SoundOutput> output, std::shared_ptr<TaskQueue> queue,
                         std::function<Paths()> paths, Clock clock)
    : m_output(std::move(output)), m_paths(std::move(paths)), m_clock(std::move(clock)), m_lastFire(m_clock()),
      m_queue(std::move(queue))
{
}

SoundEngine::~SoundEngine()
{
    // The queue may outlive the engine, and its running work uses the members: that work ends
    // first, and what is still queued stays behind as nothing.
    m_work.close();
}

std::chrono::milliseconds SoundEngine::steadyNow()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
}

void SoundEngine::loadBank()
{
    // A provider on the caller's thread and arm() on the queue can both get here first; the other
    // then waits until m_bank is filled.
    std::call_once(m_bankOnce, [this] {
        const Paths paths = m_paths();
        // The order must match Cue, whose number serves as both the index in m_bank and the slot
        // in the output: toast is 2 in each.
        const QString* files[] = {&paths.apple, &paths.pop, &paths.toast};
        for (int i = 0; i < 3; ++i)
            m_bank[size_t(i)] = !files[i]->isEmpty() && m_output->load(i, *files[i]);
    });
}

bool SoundEngine::hasCue(Cue cue)
{
    loadBank();
    return m_bank[size_t(cue)];
}

std::optional<SoundEngine::Cue> SoundEngine::shutterCue(CaptureSound sound)
{
    switch (sound) {
    case CaptureSound::none:
        return std::nullopt;
    case CaptureSound::apple:
        if (hasCue(Cue::apple))
            return Cue::apple;
        [[fallthrough]];
    case CaptureSound::pop:
        return hasCue(Cue::pop) ? std::optional(Cue::pop) : std::nullopt;
    }
    return std::nullopt;
}

std::optional<SoundEngine::Cue> SoundEngine::toastCue()
{
    return hasCue(Cue::toast) ? std::optional(Cue::toast) : std::nullopt;
}

void SoundEngine::arm()
{
    if (m_output->isRunning())
        return;
    loadBank();
    if (!m_bank[0] && !m_bank[1] && !m_bank[2])
        return; // nothing to play: never start
    m_output->start(); // a failure leaves it stopped; the next request tries again
}

void SoundEngine::playCue(const Provider& provider)
{
    if (const std::optional<Cue> cue = provider ? provider(*this) : std::nullopt)
        m_output->play(int(*cue));
}

void SoundEngine::play(Provider provider)
{
    {
        // Stamped before anything is queued, so a release that checks after this point sees the
        // request and puts off the stop.
        std::lock_guard lock(m_fireLock);
        m_lastFire = m_clock();
    }
    if (m_output->isRunning()) {
        playCue(provider);
        // m_releaseWork is touched on the queue only, so even a cue that has already played goes
        // there to renew the timer.
        m_queue->async(m_work.wrap([this, provider] {
            // The idle stop may have run in between: start again and play it there.
            if (!m_output->isRunning()) {
                arm();
                playCue(provider);
            }
            scheduleRelease();
        }));
    } else {
        m_queue->async(m_work.wrap([this, provider] {
            arm();
            playCue(provider);
            scheduleRelease();
        }));
    }
}

void SoundEngine::scheduleRelease()
{
    if (m_releaseWork)
        m_queue->cancel(*m_releaseWork);
    m_releaseWork = m_queue->asyncAfter(idleStop, m_work.wrap([this] {
        // This release is already running, so its id is spent and must not be cancelled by the
        // next scheduleRelease().
        m_releaseWork.reset();
        std::chrono::milliseconds lastFire;
        {
            std::lock_guard lock(m_fireLock);
            lastFire = m_lastFire;
        }
        // If a request is stamped at 289 s and this runs at 290 s, 290 < 379 holds, so a new
        // release is set for 380 s.
        if (m_clock() < lastFire + idleStop) {
            scheduleRelease(); // a request came meanwhile
        } else if (m_output->isRunning()) {
            m_output->stop();
        }
    }));
}
