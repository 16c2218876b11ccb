#include "History/HistoryImageCodec.h"

#include <QBuffer>
#include <QColorSpace>
#include <QImageWriter>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace HistoryImageCodec {

namespace {

std::optional<QByteArray> encode(const QImage& image, const char* format, int quality)
{
    if (image.isNull())
        return std::nullopt;
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (quality >= 0)
        writer.setQuality(quality);
    if (!writer.write(image) || data.isEmpty())
        return std::nullopt;
    return data;
}

} // namespace

std::optional<QByteArray> encodePNG(const QImage& image) { return encode(image, "png", -1); }

std::optional<QByteArray> encodeJPEG(const QImage& image, double quality)
{
    if (image.isNull())
        return std::nullopt;
    const int q = int(std::lround(std::clamp(quality, 0.0, 1.0) * 100.0));
    if (!image.hasAlphaChannel())
        return encode(image, "jpeg", q);
    QImage opaque(image.size(), QImage::Format_RGB32);
    opaque.setColorSpace(image.colorSpace());
    opaque.fill(Qt::white);
    {
        QPainter painter(&opaque);
        painter.drawImage(0, 0, image);
    }
    return encode(opaque, "jpeg", q);
}

QImage resized(const QImage& image, double factor)
{
    if (image.isNull() || !(factor > 0))
        return {};
    const int width = std::max(1, int(std::lround(image.width() * factor)));
    const int height = std::max(1, int(std::lround(image.height() * factor)));
    return image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

std::optional<QByteArray> thumbnailJPEG(const QImage& image)
{
    const int longest = std::max(image.width(), image.height());
    QImage source = image;
    if (longest > kThumbnailMaxSide) {
        const QImage scaled = resized(image, double(kThumbnailMaxSide) / longest);
        if (!scaled.isNull())
            source = scaled;
    }
    return encodeJPEG(source, kThumbnailQuality);
}

} // namespace HistoryImageCodec
