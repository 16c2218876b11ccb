/*
 * Synthesises a short sound in memory and keeps a copy on disk for playback by path. One method
 * computes the samples and puts a 44-byte WAV header in front; the other builds those bytes on
 * every call, compares them with the file already there, and writes only when they differ. The
 * synthesis takes no input, so its output works as its own check of the cached file.
 */
#include "Capture/PopSound.h"

#include "Platform/AtomicFileWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtEndian>

#include <cmath>
#include <numbers>

namespace {

constexpr int kRate = 44100;
constexpr double kSeconds = 0.07;

void appendLE32(QByteArray& out, quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

void appendLE16(QByteArray& out, quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}

} // namespace

QByteArray PopSound::wavData()
{
    // 44100 × 0.07 gives 3087 frames, hence 6174 bytes of samples at two bytes each.
    const int frames = int(kRate * kSeconds);
    QByteArray pcm;
    pcm.reserve(frames * 2);
    double phase = 0;
    for (int i = 0; i < frames; ++i) {
        const double t = double(i) / kRate;
        // A falling chirp under a fast attack and an exponential decay: a soft bubble pop.
        const double frequency = 320 + 900 * std::exp(-t / 0.012);
        // The phase is summed step by step because the frequency changes with each sample;
        // sin(2πft) with a moving f would bend the pitch.
        phase += 2 * std::numbers::pi * frequency / kRate;
        const double attack = std::min(1.0, t / 0.002);
        const double envelope = attack * std::exp(-t / 0.018);
        const double sample = 0.6 * envelope * std::sin(phase);
        appendLE16(pcm, quint16(qint16(std::lround(sample * 32767))));
    }
    QByteArray out;
    out.append("RIFF");
    // The RIFF size leaves out its own first 8 bytes: the 36 header bytes that follow plus 6174 of
    // samples make 6210.
    appendLE32(out, quint32(36 + pcm.size()));
    out.append("WAVEfmt ");
    appendLE32(out, 16);
    appendLE16(out, 1); // PCM
    appendLE16(out, 1); // mono
    appendLE32(out, kRate);
    // Bytes per second, then bytes per frame and bits per sample; all three must agree with the
    // 16-bit mono samples above.
    appendLE32(out, kRate * 2);
    appendLE16(out, 2);
    appendLE16(out, 16);
    out.append("data");
    appendLE32(out, quint32(pcm.size()));
    out.append(pcm);
    return out;
}

QString PopSound::ensureFile()
{
    const QString folder =
        QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/morvex/sounds");
    if (!QDir().mkpath(folder))
        return {};
    for (const QString& dir : {QFileInfo(folder).path(), folder})
        QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString path = folder + QStringLiteral("/pop.wav");
    const QByteArray data = wavData();
    QFile existing(path);
    // A missing, truncated or altered file fails this comparison and is replaced below.
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == data)
        return path;
    if (!AtomicFileWriter::replace(path, data).path)
        return {};
    return path;
}
