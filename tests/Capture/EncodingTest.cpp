/*
 * Sends images through each encoder and back through ImageDecoder, then compares what returns with
 * what went in. Lossless formats must match exactly, while lossy ones are judged by their mean
 * error. The remaining tests cover the inputs at the edges: tiny, oversized and null images, wide
 * colour and 16 bit depth, and files that are cut or damaged, for which decoding must give
 * nothing.
 */
#include "Capture/Imaging/ImageDecoder.h"
#include "Capture/Imaging/ImageExtensions.h"

#include <QColorSpace>
#include <QPainter>

#include <gtest/gtest.h>

using namespace ImageExtensions;

namespace {

// A small screenshot: text and flat areas, with transparent rounded-off corners.
QImage screenshotWithTransparentCorners()
{
    QImage image(120, 80, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // Leaves a border of 4 transparent pixels, so (0, 0) is clear and (60, 40) is opaque; the
    // round trip checks both points.
    painter.fillRect(QRect(4, 4, 112, 72), QColor(240, 240, 240));
    painter.fillRect(QRect(4, 4, 112, 14), QColor(40, 44, 52));
    painter.setPen(Qt::black);
    painter.drawText(QRect(10, 24, 100, 40), QStringLiteral("Hello, pixels"));
    painter.fillRect(QRect(60, 50, 40, 16), QColor(0, 120, 215));
    return image;
}

// The worst single channel error and the mean over the compared channels. One visible pixel that
// is off by 4 in red alone gives worst 4 and mean 4 / 4 = 1.
struct Difference {
    int worst = 0;
    double mean = 0;
};

// Per channel, over the pixels that are visible in either image.
Difference difference(const QImage& a, const QImage& b)
{
    // Both sides go to the same unpremultiplied layout, so that channels can be subtracted
    // directly. The loops use the size of the first image, so callers check that the sizes agree
    // beforehand.
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    Difference d;
    qint64 total = 0;
    qint64 count = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width(); ++col) {
            const QRgb p = x.pixel(col, row);
            const QRgb q = y.pixel(col, row);
            // Where both are fully transparent the colour cannot be seen and a codec may change
            // it. If only one is, the pixel counts and its alpha difference shows.
            if (qAlpha(p) == 0 && qAlpha(q) == 0)
                continue;
            for (const int delta : {qRed(p) - qRed(q), qGreen(p) - qGreen(q), qBlue(p) - qBlue(q), qAlpha(p) - qAlpha(q)}) {
                d.worst = std::max(d.worst, std::abs(delta));
                total += std::abs(delta);
                ++count;
            }
        }
    // Two wholly transparent images leave count at 0 and are taken as equal.
    d.mean = count ? double(total) / double(count) : 0;
    return d;
}

// Lossless formats must give back every pixel; lossy ones stay close on average.
void expectClose(const QImage& decoded, const QImage& original, bool lossless, const std::string& what)
{
    // Only the mean is limited for lossy formats, because compression can be far off at single
    // pixels along sharp edges such as text.
    const Difference d = difference(decoded, original);
    if (lossless)
        EXPECT_EQ(d.worst, 0) << what;
    else
        EXPECT_LT(d.mean, 4.0) << what;
}

const ImageFormat allFormats[] = {ImageFormat::png, ImageFormat::jpeg, ImageFormat::heic, ImageFormat::tiff};

} // namespace

TEST(Encoding, RoundTripsEveryFormat)
{
    const QImage source = screenshotWithTransparentCorners();
    struct Case {
        ImageFormat format;
        const char* signature;
        bool lossless;
        bool keepsAlpha;
    };
    const Case cases[] = {
        {ImageFormat::png, "\x89PNG", true, true},
        {ImageFormat::tiff, "II*", true, true},
        {ImageFormat::heic, "ftypheic", false, true},
        {ImageFormat::jpeg, "\xff\xd8\xff", false, false},
    };
    for (const auto& c : cases) {
        const auto bytes = encoded(source, c.format, 0.9);
        ASSERT_TRUE(bytes) << rawValue(c.format).toStdString();
        const std::string name = rawValue(c.format).toStdString();
        // Searches the first 16 bytes instead of comparing the start, because a HEIC file has a
        // four byte box size before its ftyp mark.
        EXPECT_TRUE(bytes->left(16).contains(c.signature)) << name;
        const auto decoded = ImageDecoder::decode(*bytes);
        ASSERT_TRUE(decoded) << rawValue(c.format).toStdString();
        ASSERT_EQ(decoded->size(), source.size());
        EXPECT_EQ(hasAlpha(*decoded), c.keepsAlpha) << rawValue(c.format).toStdString();

        const QRgb corner = decoded->pixel(0, 0);
        if (c.keepsAlpha) {
            // Lossy alpha may drift a little, so the limits are near 0 and 255 instead of exact.
            EXPECT_LT(qAlpha(corner), 10) << rawValue(c.format).toStdString();
            EXPECT_GT(qAlpha(decoded->pixel(60, 40)), 245) << rawValue(c.format).toStdString();
            expectClose(*decoded, source, c.lossless, name);
        } else {
            // Flattened on white, not on black.
            EXPECT_GT(qRed(corner), 245);
            EXPECT_GT(qGreen(corner), 245);
            EXPECT_GT(qBlue(corner), 245);
            // The source is put on white first; compared directly, its transparent border would
            // count as an error against the white one in the file.
            expectClose(*decoded, *composited(source, Qt::white), c.lossless, name);
        }
    }
}

TEST(Encoding, LosslessWritersIgnoreQuality)
{
    const QImage source = screenshotWithTransparentCorners();
    // The whole files are compared, not only their pixels, so quality may not even change the
    // compression.
    for (const ImageFormat format : {ImageFormat::png, ImageFormat::tiff})
        EXPECT_EQ(encoded(source, format, 0.0), encoded(source, format, 1.0)) << rawValue(format).toStdString();
    // Here quality must have an effect: the lower setting has to give the smaller file.
    for (const ImageFormat format : {ImageFormat::jpeg, ImageFormat::heic})
        EXPECT_LT(encoded(source, format, 0.1)->size(), encoded(source, format, 1.0)->size()) << rawValue(format).toStdString();
}

TEST(Encoding, TinyAndOddSizesSurviveEveryFormat)
{
    // Sizes that do not fill the blocks lossy codecs work in, or divide evenly for halved colour
    // planes. The largest channel values are 6 * 30 = 180 and 16 * 14 = 224, so nothing wraps.
    for (const QSize size : {QSize(1, 1), QSize(7, 3), QSize(3, 17)}) {
        QImage image(size, QImage::Format_RGB32);
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                image.setPixel(x, y, qRgb(x * 30, y * 14, 128));
        for (const ImageFormat format : allFormats) {
            const std::string what = rawValue(format).toStdString() + " " + std::to_string(size.width()) + "x" + std::to_string(size.height());
            const auto bytes = encoded(image, format, 0.9);
            ASSERT_TRUE(bytes) << what;
            const auto decoded = ImageDecoder::decode(*bytes);
            ASSERT_TRUE(decoded) << what;
            EXPECT_EQ(decoded->size(), size) << what;
            // Only the lossless formats can promise exact pixels; for the others the size is
            // enough here.
            if (format == ImageFormat::png || format == ImageFormat::tiff) {
                EXPECT_EQ(decoded->convertToFormat(QImage::Format_RGB32), image) << what;
            }
        }
    }
}

TEST(Encoding, PngKeepsDepthAndColorSpace)
{
    QImage p3(7, 3, QImage::Format_RGB32);
    p3.fill(qRgb(200, 100, 50));
    // Labels the pixels without converting them, so the file has to carry the colour space for it
    // to come back.
    p3.setColorSpace(QColorSpace(QColorSpace::DisplayP3));
    const auto p3Back = ImageDecoder::decode(*encoded(p3, ImageFormat::png, 1));
    ASSERT_TRUE(p3Back);
    EXPECT_EQ(p3Back->colorSpace(), QColorSpace(QColorSpace::DisplayP3));

    QImage deep(5, 5, QImage::Format_RGBA64);
    // 1000 is no multiple of 257, so a detour through 8 bits would return a value such as 4 * 257
    // = 1028. Alpha is full, so premultiplying cannot change the colours.
    deep.fill(QColor::fromRgba64(1000, 20000, 40000, 65535));
    const auto deepBack = ImageDecoder::decode(*encoded(deep, ImageFormat::png, 1));
    ASSERT_TRUE(deepBack);
    EXPECT_EQ(deepBack->pixelColor(2, 2).rgba64(), deep.pixelColor(2, 2).rgba64());
}

TEST(Encoding, RefusesUnusableImages)
{
    // A null image, one without width (which Qt also makes null), and one side just over the limit
    // in each direction.
    const QImage cases[] = {QImage(), QImage(0, 10, QImage::Format_RGB32), QImage(30001, 1, QImage::Format_RGB32),
                            QImage(1, 30001, QImage::Format_ARGB32)};
    for (const QImage& image : cases)
        for (const ImageFormat format : allFormats)
            EXPECT_FALSE(encoded(image, format, 0.9)) << image.width() << "x" << image.height() << " " << rawValue(format).toStdString();
    // The limit itself is allowed: 30000 passes where 30001 fails. The pixels are never set, as
    // only acceptance is checked.
    EXPECT_TRUE(encoded(QImage(30000, 1, QImage::Format_RGB32), ImageFormat::png, 1));
}

TEST(Decoding, TruncatedOrCorruptFilesGiveNothing)
{
    const QImage source = screenshotWithTransparentCorners();
    for (const ImageFormat format : allFormats) {
        const QByteArray bytes = *encoded(source, format, 0.9);
        for (const double keep : {0.1, 0.5, 0.9}) {
            const QByteArray cut = bytes.left(qsizetype(bytes.size() * keep));
            EXPECT_FALSE(ImageDecoder::decode(cut)) << rawValue(format).toStdString() << " cut to " << keep;
        }
        // Hits just the end of the file, such as the end marker of a JPEG or the last checksum of
        // a PNG, which a lenient decoder might not miss.
        EXPECT_FALSE(ImageDecoder::decode(bytes.chopped(2))) << rawValue(format).toStdString() << " without its last bytes";
    }
    QByteArray png = *encoded(source, ImageFormat::png, 1);
    // XOR with a nonzero value always changes the byte. The length stays right, so the damage has
    // to be found in the content.
    png[png.size() / 2] = char(png[png.size() / 2] ^ 0x5a);
    EXPECT_FALSE(ImageDecoder::decode(png));
    // A correct signature with rubbish behind it must not be enough, so the check cannot stop at
    // the first bytes.
    EXPECT_FALSE(ImageDecoder::decode(QByteArray("\x89PNG\r\n\x1a\ngarbage garbage garbage")));
    EXPECT_FALSE(ImageDecoder::decode(QByteArray(5000, 'x')));
    EXPECT_FALSE(ImageDecoder::decode(QByteArray()));
    // A file that cannot be opened gives the same empty result as one that cannot be decoded.
    EXPECT_FALSE(ImageDecoder::decodeFile(QStringLiteral("/nonexistent/file.png")));
}
