#pragma once

#include "Models/CaptureSound.h"

#include <memory>

class SoundEngine;

// The shutter when a capture's pixels land and the short confirmation of a notice. All four
// return at once; main thread.
class CaptureEffects {
public:
    // Starts the sound output ahead of need when any sound is on.
    static void prewarm();
    // The chosen shutter sound, unless it is none (the trace notes it first).
    static void playShutterIfEnabled();
    // The confirmation, when "playToastSound" is on.
    static void playToastIfEnabled();
    // The given shutter sound whatever the setting; nothing for none.
    static void previewShutter(CaptureSound sound);

    // At quit: the engine goes once its running work has ended; later calls play nothing.
    static void shutdown();

    // Replaces the process's engine (null goes back to the real one on next use).
    static void useEngineForTesting(std::shared_ptr<SoundEngine> engine);

private:
    static std::shared_ptr<SoundEngine> engine();
};
