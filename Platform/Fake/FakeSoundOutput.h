/*
 * Declares a sound output that keeps lists of loaded paths and played cues in place of audio. Test
 * settings and overridden calls meet in the same guarded fields.
 */
#pragma once

#include "Platform/SoundOutput.h"

#include <QList>
#include <QSet>
#include <QString>

#include <mutex>

namespace Platform::Fake {

// Records what would have sounded. Every file loads unless it is marked missing.
class FakeSoundOutput : public SoundOutput {
public:
    void setMissing(const QSet<QString>& paths);
    void setStartFails(bool fails);

    QList<int> played() const;
    int startCount() const;
    QList<QString> loadedPaths() const;

    bool load(int cue, const QString& path) override;
    bool start() override;
    bool isRunning() override;
    void stop() override;
    void play(int cue) override;

private:
    // Mutable so that the const getters can lock it; guards every field below.
    mutable std::mutex m_mutex;
    QSet<QString> m_missing;
    QList<QString> m_loaded;
    QList<int> m_played;
    bool m_startFails = false;
    bool m_running = false;
    int m_starts = 0;
};

} // namespace Platform::Fake
