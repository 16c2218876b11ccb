/*
 * Keeps one libcanberra context and a table from cue numbers to sound files: load() fills the
 * table, start() opens the context, and play() needs both. A play before start(), or of a cue that
 * was not loaded, does nothing. The table survives stop(), so a restart needs no new load(). The
 * mutex covers the context, the table and the log flag, but the destructor takes no lock, so no
 * other call may be running by then.
 */
#include "Platform/Linux/CanberraSoundOutput.h"

#include "Platform/Log.h"

#include <QFile>

#include <canberra.h>

namespace Platform::Linux {

namespace {

// Ogg or RIFF/WAVE: the containers the sound theme and our own cue use.
bool looksLikeSound(const QByteArray& head)
{
    // WAVE sits at bytes 8 to 11, after the RIFF tag and a four-byte size, so the 12 bytes load()
    // reads are just enough. An empty file matches neither form.
    return head.startsWith("OggS") || (head.startsWith("RIFF") && head.mid(8, 4) == "WAVE");
}

} // namespace

CanberraSoundOutput::~CanberraSoundOutput()
{
    if (m_context)
        ca_context_destroy(m_context);
}

bool CanberraSoundOutput::load(int cue, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !looksLikeSound(file.read(12)))
        return false;
    std::lock_guard lock(m_mutex);
    m_paths.insert(cue, QFile::encodeName(path));
    return true;
}

bool CanberraSoundOutput::start()
{
    std::lock_guard lock(m_mutex);
    if (m_context)
        return true;
    ca_context* context = nullptr;
    int status = ca_context_create(&context);
    if (status == CA_SUCCESS) {
        ca_context_change_props(context, CA_PROP_APPLICATION_NAME, "Morvex", CA_PROP_APPLICATION_ID, "com.morvex",
                                nullptr);
        status = ca_context_open(context);
    }
    if (status != CA_SUCCESS) {
        // Creation may have worked and only the opening failed. The context is given back here,
        // m_context stays null, and a later start() tries again.
        if (context)
            ca_context_destroy(context);
        if (!m_loggedNoDevice) {
            m_loggedNoDevice = true;
            logFailure(QStringLiteral("Morvex: no sound device (") + QString::fromUtf8(ca_strerror(status))
                       + QStringLiteral("); capture sounds are silent"));
        }
        return false;
    }
    m_context = context;
    return true;
}

bool CanberraSoundOutput::isRunning()
{
    std::lock_guard lock(m_mutex);
    return m_context != nullptr;
}

void CanberraSoundOutput::stop()
{
    std::lock_guard lock(m_mutex);
    if (m_context)
        ca_context_destroy(m_context);
    m_context = nullptr;
}

void CanberraSoundOutput::play(int cue)
{
    std::lock_guard lock(m_mutex);
    const auto path = m_paths.constFind(cue);
    if (!m_context || path == m_paths.cend())
        return;
    // Cue 0 plays on channel 1, cue 1 on channel 2, so the cancel below cuts off only an earlier
    // play of this same cue.
    const uint32_t channel = uint32_t(cue) + 1;
    ca_context_cancel(m_context, channel);
    const QByteArray eventId = "morvex-cue-" + QByteArray::number(cue);
    const int status = ca_context_play(m_context, channel, CA_PROP_EVENT_ID, eventId.constData(),
                                       CA_PROP_MEDIA_FILENAME, path->constData(), CA_PROP_CANBERRA_CACHE_CONTROL,
                                       "permanent", nullptr);
    // Opening succeeds without a device; the first play tells. Said once, then silent.
    if (status != CA_SUCCESS && !m_loggedNoDevice) {
        m_loggedNoDevice = true;
        logFailure(QStringLiteral("Morvex: could not play a sound (") + QString::fromUtf8(ca_strerror(status))
                   + QStringLiteral("); capture sounds are silent"));
    }
}

} // namespace Platform::Linux
