/*
 * Turns sound requests into cues on one SoundEngine that is built on first need. A request checks
 * its preference where it has one, gets the engine under a lock and passes play() a function that
 * picks the cue from the engine. After shutdown() the requests find no engine and do nothing,
 * until useEngineForTesting() clears that state.
 */
#include "Capture/CaptureEffects.h"

#include "Capture/CaptureTrace.h"
#include "Capture/SerialQueue.h"
#include "Capture/SoundEngine.h"
#include "Platform/DefaultsStore.h"
#include "Platform/Services.h"
#include "Platform/SoundOutput.h"
#include "Settings/PreferenceKeys.h"
#include "Settings/Preferences.h"

#include <mutex>
#include <utility>

namespace {

// Guards both variables below, so that checking for an engine and making one is a single step and
// two callers cannot build two.
std::mutex g_engineLock;
std::shared_ptr<SoundEngine> g_engine;
bool g_shutDown = false; // after quit no engine is made again

CaptureSound shutterSetting()
{
    return Preferences::shared().captureSound();
}

bool toastSoundOn()
{
    const QVariant value = Preferences::shared().defaults().object(PreferenceKeys::playToastSound);
    // An invalid QVariant means the key was never stored and gives true; a stored false gives
    // false.
    return !value.isValid() || value.toBool(); // on unless turned off
}

} // namespace

std::shared_ptr<SoundEngine> CaptureEffects::engine()
{
    std::lock_guard lock(g_engineLock);
    if (!g_engine && !g_shutDown) {
        auto output = Platform::services().find<Platform::SoundOutput>();
        // Nothing is stored on this path, so the next request looks for an output again.
        if (!output)
            return nullptr;
        g_engine = std::make_shared<SoundEngine>(std::move(output), std::make_shared<SerialQueue>(),
                                                 &SoundEngine::Paths::standard, &SoundEngine::steadyNow);
    }
    return g_engine;
}

void CaptureEffects::useEngineForTesting(std::shared_ptr<SoundEngine> engine)
{
    std::lock_guard lock(g_engineLock);
    g_engine = std::move(engine);
    g_shutDown = false;
}

void CaptureEffects::shutdown()
{
    std::shared_ptr<SoundEngine> last;
    {
        std::lock_guard lock(g_engineLock);
        g_shutDown = true;
        // Taken out under the lock but released after it, so the wait for running work does not
        // block others who need the lock.
        last = std::exchange(g_engine, nullptr);
    }
    // Gone here, on the main thread while everything it uses exists, rather than among the
    // statics at exit: a sound it plays or a start it makes ends first.
    last.reset();
}

void CaptureEffects::prewarm()
{
    if (shutterSetting() == CaptureSound::none && !toastSoundOn())
        return;
    // The empty function names no cue.
    if (auto e = engine())
        e->play({});
}

void CaptureEffects::playShutterIfEnabled()
{
    const CaptureSound sound = shutterSetting();
    if (sound == CaptureSound::none)
        return;
    CaptureTrace::mark([sound] { return QStringLiteral("shutter (") + rawValue(sound) + QStringLiteral(")"); });
    previewShutter(sound);
}

void CaptureEffects::playToastIfEnabled()
{
    if (!toastSoundOn())
        return;
    if (auto e = engine())
        e->play([](SoundEngine& self) { return self.toastCue(); });
}

void CaptureEffects::previewShutter(CaptureSound sound)
{
    if (sound == CaptureSound::none)
        return;
    if (auto e = engine())
        e->play([sound](SoundEngine& self) { return self.shutterCue(sound); });
}
