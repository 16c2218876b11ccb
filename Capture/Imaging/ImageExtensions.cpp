/*
 * Works on QImage values without shared state: each operation takes a const image, computes a new
 * image, colour, rectangle or byte array, and reports failure as an empty result. encoded() picks
 * the writer by format, and for JPEG first asks hasVisibleTransparency() whether composited() must
 * flatten the picture. downsampled() only works out a factor and leaves the scaling to resized().
 * Scaling and turning pass through inLayout(), while flattening and the border colour pass through
 * inSRgb(), so their colours are mixed and counted in one colour space.
 */
#include "Capture/Imaging/ImageExtensions.h"

#include "Capture/Imaging/HeifCodec.h"
#include "Capture/Imaging/PngWriter.h"

#include <QBuffer>
#include <QColorSpace>
#include <QImageWriter>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <map>

namespace ImageExtensions {

namespace {

// Alpha 250 to 254 still counts as opaque in the sampled test, so an almost solid edge does not
// cause a JPEG to be flattened.
constexpr int opaqueAlpha = 250;
constexpr int probeSide = 64;

// Nearest-pixel reduction: destination index i of n samples the source pixel under its centre.
int sampleIndex(int i, int n, int sourceLength)
{
    // Twice the centre position keeps the sum in integers: 64 samples over 640 pixels start at 1 *
    // 640 / 128 = 5 and end at 127 * 640 / 128 = 635. The 64-bit product cannot overflow for int
    // lengths.
    const qint64 index = (qint64(2 * i + 1) * sourceLength) / (qint64(2) * n);
    return int(std::min<qint64>(index, sourceLength - 1));
}

// The bitmap layout new images get: premultiplied alpha when the source has alpha, else opaque.
QImage inLayout(const QImage& image)
{
    return image.convertToFormat(hasAlpha(image) ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
}

// The image in sRGB (images without a colour space are taken as sRGB already).
QImage inSRgb(const QImage& image)
{
    const QColorSpace space = image.colorSpace();
    if (!space.isValid() || space == QColorSpace(QColorSpace::SRgb))
        return image;
    return image.convertedToColorSpace(QColorSpace(QColorSpace::SRgb));
}

// A negative quality or compression leaves the writer's own default in place. A failed write
// returns nothing, so bytes already in the buffer never reach the caller as a file.
std::optional<QByteArray> writeWithQt(const QImage& image, const char* format, int quality, int compression)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly))
        return std::nullopt;
    QImageWriter writer(&buffer, format);
    if (quality >= 0)
        writer.setQuality(quality);
    if (compression >= 0)
        writer.setCompression(compression);
    if (!writer.write(image))
        return std::nullopt;
    return bytes;
}

// 8-bit images go through our fast writer; deeper ones keep their depth through Qt's.
bool fitsEightBits(const QImage& image)
{
    // Looks at the width of each channel, not at the bits per pixel: a 32-bit format with 10 bits
    // a colour does not fit, although it is no larger than ARGB32.
    const QPixelFormat pixel = image.pixelFormat();
    return pixel.redSize() <= 8 && pixel.greenSize() <= 8 && pixel.blueSize() <= 8 && pixel.alphaSize() <= 8;
}

int qualityPercent(double quality)
{
    // NaN and infinities become full quality before the clamp, since NaN would pass through it and
    // have no defined rounding. 0.8 gives 80, and 1.7 is held to 100.
    const double q = std::isfinite(quality) ? std::clamp(quality, 0.0, 1.0) : 1.0;
    return int(std::lround(q * 100));
}

// One coarse colour's pixel count and channel sums. At up to 255 a pixel, a signed 32-bit sum
// could overflow after about 8.4 million pixels, hence the 64-bit fields.
struct Bucket {
    qint64 count = 0;
    qint64 red = 0;
    qint64 green = 0;
    qint64 blue = 0;
};

using Tally = std::map<quint32, Bucket>;

void add(Tally& tally, quint32 key, int r, int g, int b)
{
    // The first pixel of a key creates its bucket with all sums at zero.
    Bucket& bucket = tally[key];
    ++bucket.count;
    bucket.red += r;
    bucket.green += g;
    bucket.blue += b;
}

// Highest count wins; the map is ordered by key, so a strict comparison keeps the smaller key.
std::optional<QColor> winner(const Tally& tally)
{
    const Bucket* best = nullptr;
    for (const auto& [key, bucket] : tally) {
        if (!best || bucket.count > best->count)
            best = &bucket;
    }
    if (!best)
        return std::nullopt;
    // The answer is the mean of the pixels in the bucket, not the bucket's own corner: reds 248
    // and 252 share step 31 and give 250.
    const double n = double(best->count);
    return QColor::fromRgbF(float(best->red / n / 255.0), float(best->green / n / 255.0),
                            float(best->blue / n / 255.0), 1.0f);
}

} // namespace

// Both limits are inclusive, so a side of exactly maximumSide passes. Only the sides are tested
// here, not the total number of pixels.
bool isUsable(const QImage& image)
{
    return !image.isNull() && image.width() > 0 && image.height() > 0
        && image.width() <= maximumSide && image.height() <= maximumSide;
}

bool hasAlpha(const QImage& image)
{
    return image.hasAlphaChannel() && image.format() != QImage::Format_Alpha8;
}

bool isOpaque(const QImage& image)
{
    if (!hasAlpha(image))
        return true;
    switch (image.format()) {
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        for (int y = 0; y < image.height(); ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            // ANDing a row keeps the alpha byte at 255 only if every pixel has 255; a single 254
            // clears a bit. That leaves one comparison per row, and the scan ends at the first row
            // that fails.
            QRgb all = 0xffffffffu;
            for (int x = 0; x < image.width(); ++x)
                all &= row[x];
            if (qAlpha(all) != 255)
                return false;
        }
        return true;
    case QImage::Format_RGBA8888:
    case QImage::Format_RGBA8888_Premultiplied:
        for (int y = 0; y < image.height(); ++y) {
            // These formats fix the order of bytes in memory, so alpha is read as the fourth byte
            // of a pixel rather than through QRgb, whose layout depends on the machine.
            const uchar* row = image.constScanLine(y);
            uchar all = 0xff;
            for (int x = 0; x < image.width(); ++x)
                all &= row[4 * x + 3];
            if (all != 255)
                return false;
        }
        return true;
    default: {
        // Other formats are converted once and land in the first case above. If the conversion
        // fails the answer is false, which makes a caller keep the alpha channel.
        const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
        return !argb.isNull() && isOpaque(argb);
    }
    }
}

std::optional<QByteArray> encoded(const QImage& image, ImageFormat format, double quality)
{
    if (!isUsable(image))
        return std::nullopt;
    switch (format) {
    case ImageFormat::png:
        if (fitsEightBits(image))
            return PngWriter::encode(image);
        return writeWithQt(image, "png", -1, -1);
    case ImageFormat::jpeg: {
        QImage source = image;
        if (hasVisibleTransparency(image)) {
            if (auto flat = composited(image, Qt::white))
                source = *flat;
        }
        return writeWithQt(source, "jpeg", qualityPercent(quality), -1);
    }
    case ImageFormat::heic:
        return HeifCodec::encode(image, qualityPercent(quality));
    case ImageFormat::tiff:
        return writeWithQt(image, "tiff", -1, 1); // LZW: lossless, a third of the raw size
    }
    return std::nullopt;
}

bool hasVisibleTransparency(const QImage& image)
{
    if (!hasAlpha(image) || image.isNull())
        return false;
    const int w = image.width();
    const int h = image.height();
    // The corners need their own test because the reduction can step over them: at a width of 640
    // its first column is 5. Rounded window corners would be missed that way.
    for (const auto& [x, y] : {std::pair{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}}) {
        if (qAlpha(image.pixel(x, y)) < opaqueAlpha)
            return true;
    }
    // A side of 64 or less is sampled one to one, since sampleIndex(i, n, n) is i, so small images
    // are tested in full.
    const int sw = std::max(1, std::min(w, probeSide));
    const int sh = std::max(1, std::min(h, probeSide));
    for (int j = 0; j < sh; ++j) {
        const int y = sampleIndex(j, sh, h);
        for (int i = 0; i < sw; ++i) {
            if (qAlpha(image.pixel(sampleIndex(i, sw, w), y)) < opaqueAlpha)
                return true;
        }
    }
    return false;
}

std::optional<QImage> resized(const QImage& image, double factor, InterpolationQuality interpolation)
{
    if (!isUsable(image) || !std::isfinite(factor) || factor <= 0)
        return std::nullopt;
    const double width = image.width() * factor;
    const double height = image.height() * factor;
    // Compared as doubles before rounding, so a huge factor never reaches the conversion to int.
    // 30000.4 passes and rounds to 30000.
    if (width > maximumSide + 0.5 || height > maximumSide + 0.5)
        return std::nullopt;
    // A thin image must not vanish: 100 x 1 at 0.25 rounds to 25 x 0, which becomes 25 x 1.
    const int w = std::max(1, int(std::lround(width)));
    const int h = std::max(1, int(std::lround(height)));
    const Qt::TransformationMode mode = interpolation == InterpolationQuality::none
        ? Qt::FastTransformation
        : Qt::SmoothTransformation;
    // Both sides are already rounded, so the aspect ratio is ignored here; keeping it could move
    // one of them by a pixel.
    QImage result = inLayout(image).scaled(w, h, Qt::IgnoreAspectRatio, mode);
    if (result.isNull())
        return std::nullopt;
    return result;
}

std::optional<QImage> downsampled(const QImage& image, const QSizeF& points, InterpolationQuality interpolation,
                                  double pixelsPerPoint)
{
    if (image.width() < 1 || image.height() < 1 || !(pixelsPerPoint > 0))
        return std::nullopt;
    // The larger ratio decides, so both sides cover the target. An image of 1000 x 500 for 200 x
    // 200 points at 2 gives 0.4 and 0.8; 0.8 yields 800 x 400, where 0.4 would leave the height at
    // 200.
    const double factor = std::max(pixelsPerPoint * points.width() / image.width(), pixelsPerPoint * points.height() / image.height());
    // Written as a negation so that a NaN factor is turned away together with 1 and above.
    if (!(factor < 1))
        return std::nullopt;
    return resized(image, factor, interpolation);
}

std::optional<QImage> rotated90(const QImage& image, bool clockwise)
{
    if (!isUsable(image))
        return std::nullopt;
    // Positive angles turn clockwise because the y axis of an image points down. The swapped sides
    // are checked afterwards, so callers can rely on them exactly.
    QImage result = inLayout(image).transformed(QTransform().rotate(clockwise ? 90 : -90));
    if (result.isNull() || result.width() != image.height() || result.height() != image.width())
        return std::nullopt;
    return result;
}

std::optional<QColor> edgeDominantColor(const QImage& image, int sampleSide)
{
    if (!isUsable(image) || sampleSide <= 0)
        return std::nullopt;
    const int W = image.width();
    const int H = image.height();
    const int w = std::max(1, std::min(W, sampleSide));
    const int h = std::max(1, std::min(H, sampleSide));

    QImage sample(w, h, QImage::Format_ARGB32);
    if (sample.isNull())
        return std::nullopt;
    for (int j = 0; j < h; ++j) {
        const int y = sampleIndex(j, h, H);
        auto* row = reinterpret_cast<QRgb*>(sample.scanLine(j));
        for (int i = 0; i < w; ++i)
            row[i] = image.pixelColor(sampleIndex(i, w, W), y).rgba();
    }
    // The sample takes over the source's colour space before the conversion, so only this small
    // grid is converted instead of the whole image.
    sample.setColorSpace(image.colorSpace());
    sample = inSRgb(sample).convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    if (sample.isNull())
        return std::nullopt;

    // The border band is a 64th of the shorter sampled side and at least one pixel: 256 gives 4,
    // 100 gives 1.
    const int t = std::min(w, h) < 64 ? 1 : std::min(w, h) / 64;
    Tally all;
    Tally edge;
    for (int y = 0; y < h; ++y) {
        const uchar* row = sample.constScanLine(y);
        for (int x = 0; x < w; ++x) {
            const uchar* p = row + 4 * x;
            const int alpha = p[3];
            // Pixels less than half opaque have no vote, which is how a transparent border leaves
            // `edge` empty.
            if (alpha < 128)
                continue;
            // Undoes the premultiplication: a stored 100 at alpha 200 gives 127. The cap holds the
            // result in a byte.
            const int r = std::min(255, p[0] * 255 / alpha);
            const int g = std::min(255, p[1] * 255 / alpha);
            const int b = std::min(255, p[2] * 255 / alpha);
            // Five bits per channel: (200, 100, 50) falls into steps 25, 12 and 6, so the key is
            // 25 * 1024 + 12 * 32 + 6 = 25990.
            const quint32 key = quint32((r / 8) * 1024 + (g / 8) * 32 + b / 8);
            add(all, key, r, g, b);
            if (x < t || x >= w - t || y < t || y >= h - t)
                add(edge, key, r, g, b);
        }
    }
    if (auto color = winner(edge))
        return color;
    return winner(all);
}

std::optional<QImage> composited(const QImage& image, const QColor& color)
{
    if (!isUsable(image))
        return std::nullopt;
    QImage result(image.size(), QImage::Format_RGB32);
    if (result.isNull())
        return std::nullopt;
    // Gives every pixel a defined, opaque base, so a `color` that is itself partly transparent
    // blends with black.
    result.fill(Qt::black);
    result.setColorSpace(QColorSpace(QColorSpace::SRgb));
    {
        // The inner scope ends the painter before `result` is returned; a QImage should not be
        // handed on while it is being painted.
        QPainter painter(&result);
        painter.fillRect(result.rect(), color);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.drawImage(QPoint(0, 0), inSRgb(image));
    }
    return result;
}

QRectF fillSource(QSizeF image, QSizeF target)
{
    if (image.isEmpty() || target.isEmpty())
        return {};
    // Scaled to cover: the side that would fall short decides the scale, the other is cut.
    const double k = std::max(target.width() / image.width(), target.height() / image.height());
    // For 400 x 300 into 100 x 100, k is 1/3, the larger ratio, so 300 x 300 source pixels are
    // shown, starting at (50, 0).
    const QSizeF shown(target.width() / k, target.height() / k);
    return {(image.width() - shown.width()) / 2, (image.height() - shown.height()) / 2, shown.width(), shown.height()};
}

} // namespace ImageExtensions
