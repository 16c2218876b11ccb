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

namespace {

std::mutex g_engineLock;
std::shared_ptr<SoundEngine> g_engine;

CaptureSound shutterSetting()
{
    return Preferences::shared().captureSound();
}

bool toastSoundOn()
{
    const QVariant value = Preferences::shared().defaults().object(PreferenceKeys::playToastSound);
    return !value.isValid() || value.toBool(); // on unless turned off
}

} // namespace

std::shared_ptr<SoundEngine> CaptureEffects::engine()
{
    std::lock_guard lock(g_engineLock);
    if (!g_engine) {
        auto output = Platform::services().find<Platform::SoundOutput>();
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
}

void CaptureEffects::prewarm()
{
    if (shutterSetting() == CaptureSound::none && !toastSoundOn())
        return;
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
        e->play([raw = std::weak_ptr(e)] {
            auto self = raw.lock();
            return self ? self->toastCue() : std::nullopt;
        });
}

void CaptureEffects::previewShutter(CaptureSound sound)
{
    if (sound == CaptureSound::none)
        return;
    if (auto e = engine())
        e->play([raw = std::weak_ptr(e), sound] {
            auto self = raw.lock();
            return self ? self->shutterCue(sound) : std::nullopt;
        });
}
