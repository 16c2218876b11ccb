#pragma once

#include <QString>

namespace Platform {

// A sound device that plays a few short preloaded sounds, each on its own channel. Safe from
// any thread.
class SoundOutput {
public:
    virtual ~SoundOutput() = default;

    // Takes the sound file for channel `cue`; false when it cannot be opened or read.
    virtual bool load(int cue, const QString& path) = 0;
    // Opens the device; false when there is none (the output stays stopped).
    virtual bool start() = 0;
    virtual bool isRunning() = 0;
    virtual void stop() = 0;
    // Plays a loaded cue now, cutting off that cue if it still sounds. Nothing while stopped.
    virtual void play(int cue) = 0;
};

} // namespace Platform
