#pragma once

#include "Platform/SoundOutput.h"

#include <QHash>

#include <mutex>

struct ca_context;

namespace Platform::Linux {

// Sounds through libcanberra. The sample of each cue is cached by the sound server on its
// first play, so later plays never touch the file.
class CanberraSoundOutput : public SoundOutput {
public:
    CanberraSoundOutput() = default;
    ~CanberraSoundOutput() override;
    CanberraSoundOutput(const CanberraSoundOutput&) = delete;
    CanberraSoundOutput& operator=(const CanberraSoundOutput&) = delete;

    bool load(int cue, const QString& path) override;
    bool start() override;
    bool isRunning() override;
    void stop() override;
    void play(int cue) override;

private:
    std::mutex m_mutex;
    ca_context* m_context = nullptr;
    QHash<int, QByteArray> m_paths;
    bool m_loggedNoDevice = false;
};

} // namespace Platform::Linux
