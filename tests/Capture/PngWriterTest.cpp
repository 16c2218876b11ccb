#include "Capture/Imaging/ImageDecoder.h"
#include "Capture/Imaging/PngWriter.h"

#include <QRandomGenerator>
#include <QtEndian>

#include <gtest/gtest.h>
#include <zlib.h>

namespace {

// Flat bands, a gradient and a block of noise, so that the bands meet every kind of deflate
// block: stored for the noise, Huffman-coded for the rest.
QImage busyPicture(int w, int h, QImage::Format format)
{
    QImage image(w, h, QImage::Format_ARGB32);
    QRandomGenerator rng(42);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            if (y < h / 3)
                row[x] = qRgb(230, 230, 235);
            else if (x < w / 2)
                row[x] = qRgb(x % 256, y % 256, (x + y) % 256);
            else
                row[x] = rng.generate() | 0xff000000u;
        }
    }
    return image.convertToFormat(format);
}

struct Chunks {
    int colourType = -1;
    QByteArray idat;
};

Chunks chunksOf(const QByteArray& png)
{
    Chunks out;
    for (qsizetype at = 8; at + 12 <= png.size();) {
        const quint32 length = qFromBigEndian<quint32>(png.constData() + at);
        const QByteArray type = png.mid(at + 4, 4);
        if (type == "IHDR")
            out.colourType = uchar(png[at + 8 + 9]);
        else if (type == "IDAT")
            out.idat += png.mid(at + 8, length);
        at += 12 + qsizetype(length);
    }
    return out;
}

// zlib itself checks the stream's blocks and its checksum; the length is one filter byte and
// the packed pixels per row.
void expectOneValidStream(const Chunks& chunks, const QSize& size, int pixelBytes, const std::string& what)
{
    const uLongf expected = uLongf(size.height()) * uLongf(size.width() * pixelBytes + 1);
    std::vector<Bytef> raw(expected + 16);
    uLongf length = raw.size();
    EXPECT_EQ(uncompress(raw.data(), &length, reinterpret_cast<const Bytef*>(chunks.idat.constData()), uLong(chunks.idat.size())),
              Z_OK)
        << what;
    EXPECT_EQ(length, expected) << what;
}

} // namespace

TEST(PngWriter, BandsJoinIntoOneStreamOfTheSamePixels)
{
    const QSize sizes[] = {{1, 1}, {2, 1}, {1, 2}, {7, 3}, {333, 257}, {1001, 777}};
    for (const QSize size : sizes) {
        const QImage source = busyPicture(size.width(), size.height(), QImage::Format_RGB32);
        for (const int bands : {1, 3, 0}) {
            const std::string what = std::to_string(size.width()) + "x" + std::to_string(size.height()) + " in "
                + std::to_string(bands) + " band(s)";
            const auto png = PngWriter::encode(source, bands);
            ASSERT_TRUE(png) << what;
            const Chunks chunks = chunksOf(*png);
            EXPECT_EQ(chunks.colourType, 2) << what;
            expectOneValidStream(chunks, size, 3, what);
            const auto decoded = ImageDecoder::decode(*png);
            ASSERT_TRUE(decoded) << what;
            EXPECT_EQ(decoded->convertToFormat(QImage::Format_RGB32), source) << what;
        }
    }
}

TEST(PngWriter, AlphaIsWrittenOnlyWhenSomePixelIsNotOpaque)
{
    // A frame with the pointer drawn in: an alpha format with every pixel opaque.
    const QImage opaque = busyPicture(640, 480, QImage::Format_ARGB32_Premultiplied);
    // One pixel away from the corners that a 64 x 64 sample of the image does not see.
    QImage onePixel = opaque;
    onePixel.setPixel(321, 243, qPremultiply(qRgba(10, 20, 30, 254)));
    QImage rgba = busyPicture(99, 51, QImage::Format_RGBA8888);
    rgba.setPixelColor(98, 50, QColor(1, 2, 3, 0));

    struct Case {
        const char* name;
        QImage image;
        int colourType;
    };
    const Case cases[] = {
        {"opaque premultiplied", opaque, 2},
        {"opaque RGB888", busyPicture(33, 17, QImage::Format_RGB888), 2},
        {"opaque RGBA8888", busyPicture(33, 17, QImage::Format_RGBA8888), 2},
        {"opaque ARGB4444", busyPicture(9, 9, QImage::Format_ARGB4444_Premultiplied), 2},
        {"one pixel at 254", onePixel, 6},
        {"RGBA with a clear corner", rgba, 6},
    };
    for (const Case& c : cases) {
        const auto png = PngWriter::encode(c.image);
        ASSERT_TRUE(png) << c.name;
        const Chunks chunks = chunksOf(*png);
        EXPECT_EQ(chunks.colourType, c.colourType) << c.name;
        expectOneValidStream(chunks, c.image.size(), c.colourType == 6 ? 4 : 3, c.name);
        const auto decoded = ImageDecoder::decode(*png);
        ASSERT_TRUE(decoded) << c.name;
        EXPECT_EQ(decoded->convertToFormat(QImage::Format_ARGB32), c.image.convertToFormat(QImage::Format_ARGB32)) << c.name;
    }
}

// A stream longer than the chunk limit goes into consecutive IDAT chunks, each full but the
// last and each with its own checksum, which join into the one stream of the same pixels. The
// limits are small here, so that chunk seams fall inside bands, between them and on the
// stream's header and checksum.
TEST(PngWriter, AStreamOverTheChunkLimitIsSplitIntoFullChunksThatDecodeExactly)
{
    QImage translucent = busyPicture(161, 97, QImage::Format_ARGB32);
    translucent.setPixel(160, 96, qRgba(1, 2, 3, 100));
    struct Case {
        const char* name;
        QImage image;
        int pixelBytes;
    };
    // The opaque picture is deflated in several bands, the translucent one in one.
    const Case cases[] = {{"opaque", busyPicture(640, 480, QImage::Format_RGB32), 3}, {"translucent", translucent, 4}};
    for (const Case& c : cases) {
        for (const qsizetype limit : {qsizetype(7), qsizetype(997), qsizetype(1000), PngWriter::maximumChunkBytes}) {
            for (const int bands : {1, 0}) {
                const std::string what = std::string(c.name) + ", chunks of " + std::to_string(limit) + ", "
                    + std::to_string(bands) + " band(s)";
                const auto png = PngWriter::encode(c.image, bands, limit);
                ASSERT_TRUE(png) << what;
                QList<QByteArray> types;
                QList<qsizetype> idatLengths;
                qsizetype at = 8;
                while (at + 12 <= png->size()) {
                    const qsizetype length = qFromBigEndian<quint32>(png->constData() + at);
                    ASSERT_LE(at + 12 + length, png->size()) << what;
                    const QByteArray type = png->mid(at + 4, 4);
                    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(png->constData() + at + 4), uInt(length + 4));
                    EXPECT_EQ(qFromBigEndian<quint32>(png->constData() + at + 8 + length), quint32(crc))
                        << what << ", chunk " << types.size();
                    if (types.isEmpty() || types.last() != type)
                        types.append(type);
                    if (type == "IDAT")
                        idatLengths.append(length);
                    at += 12 + length;
                }
                EXPECT_EQ(at, png->size()) << what;
                EXPECT_EQ(types, (QList<QByteArray>{"IHDR", "IDAT", "IEND"})) << what << ": the IDAT chunks follow each other";
                ASSERT_FALSE(idatLengths.isEmpty()) << what;
                for (qsizetype i = 0; i + 1 < idatLengths.size(); ++i)
                    EXPECT_EQ(idatLengths[i], limit) << what << ", IDAT " << i;
                EXPECT_GT(idatLengths.last(), 0) << what;
                EXPECT_LE(idatLengths.last(), limit) << what;
                if (limit == PngWriter::maximumChunkBytes)
                    EXPECT_EQ(idatLengths.size(), 1) << what;
                else
                    EXPECT_GT(idatLengths.size(), 2) << what << ": the stream is split";

                expectOneValidStream(chunksOf(*png), c.image.size(), c.pixelBytes, what);
                const auto decoded = ImageDecoder::decode(*png);
                ASSERT_TRUE(decoded) << what;
                EXPECT_EQ(decoded->convertToFormat(QImage::Format_ARGB32), c.image.convertToFormat(QImage::Format_ARGB32)) << what;
            }
        }
    }
    EXPECT_FALSE(PngWriter::encode(translucent, 0, 0)) << "a chunk holds a byte at least";
}
