#pragma once

#include "Capture/TaskQueue.h"
#include "Models/CaptureSound.h"
#include "Platform/TaskScope.h"

#include <QString>

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace Platform {
class SoundOutput;
}

// The sound engine behind CaptureEffects: one output with a bank of cues loaded once, started
// ahead of need and stopped after 90 idle seconds. Starts, stops and the idle timer run on
// the queue; while the output runs a cue plays directly on the caller's thread. Going, it
// waits for its work running on the queue; the work it left there does nothing.
class SoundEngine {
public:
    enum class Cue { apple, pop, toast };

    struct Paths {
        QString apple;
        QString pop;
        QString toast;
        // The sound theme's screen-capture and complete sounds, and our own pop.
        static Paths standard();
    };

    using Clock = std::function<std::chrono::milliseconds()>;
    // Picks the cue from the engine's bank.
    using Provider = std::function<std::optional<Cue>(SoundEngine&)>;

    static constexpr std::chrono::milliseconds idleStop{90'000};

    SoundEngine(std::shared_ptr<Platform::SoundOutput> output, std::shared_ptr<TaskQueue> queue,
                std::function<Paths()> paths, Clock clock);
    ~SoundEngine();
    SoundEngine(const SoundEngine&) = delete;
    SoundEngine& operator=(const SoundEngine&) = delete;

    // One play request; the provider picks the cue once the bank is there (none only starts
    // the output and its idle timer).
    void play(Provider provider);

    // none: no cue; apple: the apple cue, else pop; pop: pop.
    std::optional<Cue> shutterCue(CaptureSound sound);
    std::optional<Cue> toastCue();

    static std::chrono::milliseconds steadyNow();

private:
    void loadBank();
    bool hasCue(Cue cue);
    void arm();
    void playCue(const Provider& provider);
    void scheduleRelease();

    std::shared_ptr<Platform::SoundOutput> m_output;
    std::function<Paths()> m_paths;
    Clock m_clock;

    std::once_flag m_bankOnce;
    std::array<bool, 3> m_bank{}; // which cues loaded

    std::mutex m_fireLock;
    std::chrono::milliseconds m_lastFire{};

    std::optional<TaskQueue::Id> m_releaseWork; // queue only
    std::shared_ptr<TaskQueue> m_queue;
    // What the engine hands the queue; closed first when it goes, while every member is whole.
    Platform::TaskScope m_work;
};
