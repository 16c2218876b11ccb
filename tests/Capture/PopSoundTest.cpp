/*
 * Checks the pop sound both as bytes in memory and as a file. The first test reads the WAV header
 * field by field and then walks the samples; the second takes the same bytes as the reference for
 * what ensureFile() has written.
 */
#include "Capture/PopSound.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <gtest/gtest.h>

TEST(PopSound, IsAShortWellFormedWavThatStartsAndEndsQuiet)
{
    const QByteArray wav = PopSound::wavData();
    // The checks below read raw memory at fixed offsets, so a buffer no longer than the 44-byte
    // header has to stop the test here.
    ASSERT_GT(wav.size(), 44);
    EXPECT_EQ(wav.left(4), "RIFF");
    EXPECT_EQ(wav.mid(8, 8), "WAVEfmt ");
    EXPECT_EQ(qFromLittleEndian<quint32>(wav.constData() + 4), quint32(wav.size() - 8));
    EXPECT_EQ(qFromLittleEndian<quint16>(wav.constData() + 22), 1);     // mono
    EXPECT_EQ(qFromLittleEndian<quint32>(wav.constData() + 24), 44100u); // rate
    EXPECT_EQ(wav.mid(36, 4), "data");
    const quint32 bytes = qFromLittleEndian<quint32>(wav.constData() + 40);
    ASSERT_EQ(bytes, quint32(wav.size() - 44));
    // Each mono sample takes two bytes, so the limits of 0.03 and 0.2 seconds stand for 2646 and
    // 17640 bytes.
    const double seconds = bytes / 2.0 / 44100;
    EXPECT_GT(seconds, 0.03);
    EXPECT_LT(seconds, 0.2);

    // No click at either end, and loud enough to hear in between.
    const auto sample = [&](quint32 i) { return qFromLittleEndian<qint16>(wav.constData() + 44 + 2 * i); };
    const quint32 count = bytes / 2;
    EXPECT_LT(std::abs(sample(0)), 100);
    EXPECT_LT(std::abs(sample(count - 1)), 1500);
    int peak = 0;
    for (quint32 i = 0; i < count; ++i)
        peak = std::max(peak, std::abs(int(sample(i))));
    EXPECT_GT(peak, 10000);
}

TEST(PopSound, IsWrittenOnceIntoAPrivateFolder)
{
    const QString path = PopSound::ensureFile();
    ASSERT_FALSE(path.isEmpty());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), PopSound::wavData());
    EXPECT_EQ(QFileInfo(QFileInfo(path).path()).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
              QFileDevice::Permissions());
    EXPECT_EQ(PopSound::ensureFile(), path);
}
