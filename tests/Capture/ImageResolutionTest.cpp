/*
 * Checks how the horizontal resolution is read from image headers, both from bytes in memory and
 * from a file path. Some headers come from Qt's own writers, others are built byte by byte to
 * reach cases a writer does not produce, such as a zero denominator or a missing unit. A header
 * that states no usable resolution has to give no value rather than a default.
 */
#include "Capture/Imaging/ImageResolution.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray written(double dpi, const char* format)
{
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(Qt::red);
    // Qt stores whole dots per metre, so the value shifts slightly: 144 dpi is 5669.29, kept as
    // 5669, which reads back as 143.993. The tests therefore compare within 0.05.
    image.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
    image.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format));
    return bytes;
}

// The PNG with its pHYs chunk taken out: a file that states no resolution.
QByteArray withoutPhys(QByteArray png)
{
    const qsizetype at = png.indexOf("pHYs");
    // A chunk is a 4-byte length, a 4-byte type, the data (9 bytes for pHYs) and a 4-byte
    // checksum. The search finds the type, so the cut starts 4 bytes earlier and takes 21 bytes.
    if (at >= 4)
        png.remove(at - 4, 4 + 4 + 9 + 4);
    return png;
}

void put16(QByteArray& b, quint16 v) { b.append(char(v & 0xFF)).append(char(v >> 8)); }
void put32(QByteArray& b, quint32 v) { put16(b, quint16(v & 0xFFFF)), put16(b, quint16(v >> 16)); }

// A little-endian TIFF header and IFD with XResolution num/den and a ResolutionUnit.
QByteArray tiffHeader(quint32 num, quint32 den, quint16 unit)
{
    QByteArray b("II");
    put16(b, 42);
    put32(b, 8);
    put16(b, 2);
    // A fraction takes 8 bytes and does not fit the 4-byte value field, so the entry holds its
    // offset: 8 for the header, 2 for the count, 24 for two entries and 4 for the next-IFD link
    // make 38. Adding an entry moves it.
    put16(b, 0x011A), put16(b, 5), put32(b, 1), put32(b, 8 + 2 + 2 * 12 + 4);
    // A 16-bit value sits in the first bytes of the field, and writing it as 32 bits in
    // little-endian order puts it there.
    put16(b, 0x0128), put16(b, 3), put32(b, 1), put32(b, unit);
    put32(b, 0);
    put32(b, num), put32(b, den);
    return b;
}

// A JPEG header with only an EXIF segment.
QByteArray exifJpeg(quint32 num, quint32 den, quint16 unit)
{
    // The explicit length keeps the two zero bytes, which would otherwise end the string.
    const QByteArray body = QByteArray("Exif\0\0", 6) + tiffHeader(num, den, unit);
    QByteArray b("\xFF\xD8\xFF\xE1", 4);
    // The segment length counts its own two bytes but not the marker, and is big-endian unlike the
    // TIFF data inside: 6 + 46 + 2 = 54.
    const int length = int(body.size()) + 2;
    b.append(char(length >> 8)).append(char(length & 0xFF));
    b.append(body);
    b.append("\xFF\xD9", 2);
    return b;
}

TEST(ImageResolutionTest, EachHeaderKindStatesItsResolution)
{
    struct Case {
        const char* name;
        QByteArray head;
        std::optional<double> dpi;
    };
    // Per-centimetre values are multiplied by 2.54, so 100 becomes 254. The PNG cut to 20 bytes
    // ends inside its first chunk, so reading must stop at the end of the data.
    const Case cases[] = {
        {"PNG pHYs", written(144, "PNG"), 144},
        {"PNG without pHYs", withoutPhys(written(144, "PNG")), std::nullopt},
        {"JPEG JFIF", written(300, "JPEG"), 300},
        {"JPEG EXIF in inches", exifJpeg(240, 1, 2), 240},
        {"JPEG EXIF in centimetres", exifJpeg(100, 1, 3), 254},
        {"TIFF", written(72, "TIFF"), 72},
        {"TIFF with a fraction", tiffHeader(143, 2, 2), 71.5},
        {"TIFF stating no unit", tiffHeader(300, 1, 1), std::nullopt},
        {"TIFF with a zero denominator", tiffHeader(300, 0, 2), std::nullopt},
        {"not an image", QByteArray("hello"), std::nullopt},
        {"a truncated PNG", written(144, "PNG").left(20), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto dpi = ImageResolution::horizontalDPI(c.head);
        ASSERT_EQ(dpi.has_value(), c.dpi.has_value());
        if (dpi) {
            EXPECT_NEAR(*dpi, *c.dpi, 0.05);
        }
    }
}

TEST(ImageResolutionTest, FilesAreReadWhereverTheirHeaderLies)
{
    QTemporaryDir dir;
    const QString tiff = QDir(dir.path()).filePath(QStringLiteral("big.tiff"));
    QImage image(1200, 900, QImage::Format_RGB32); // the IFD may follow the pixels
    image.fill(Qt::blue);
    image.setDotsPerMeterX(int(std::lround(200 / 0.0254)));
    image.setDotsPerMeterY(int(std::lround(200 / 0.0254)));
    ASSERT_TRUE(image.save(tiff, "TIFF"));
    const auto dpi = ImageResolution::horizontalDPI(tiff);
    ASSERT_TRUE(dpi.has_value());
    EXPECT_NEAR(*dpi, 200, 0.05);
    // A folder and a missing file state nothing.
    EXPECT_FALSE(ImageResolution::horizontalDPI(dir.path()).has_value());
    EXPECT_FALSE(ImageResolution::horizontalDPI(QDir(dir.path()).filePath(QStringLiteral("gone.png"))).has_value());
}

} // namespace
