#include "Editor/Canvas/DroppedImages.h"

#include "Capture/Imaging/ImageDecoder.h"
#include "Editor/Annotation.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMimeData>
#include <QMimeDatabase>
#include <QUrl>

namespace DroppedImages {

namespace {

constexpr int kAllocationLimitMB = 512;

bool isImageFile(const QString& path)
{
    const QFileInfo info(path);
    // Regular files only: no folders, devices or pipes, which could block or never end.
    if (!info.isFile() || !info.isReadable())
        return false;
    return QMimeDatabase().mimeTypeForFile(info).name().startsWith(QLatin1String("image/"));
}

std::optional<QByteArray> boundedContents(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > maxFileBytes)
        return std::nullopt;
    QByteArray bytes = file.read(maxFileBytes + 1);
    if (bytes.size() > maxFileBytes)
        return std::nullopt;
    return bytes;
}

bool withinStickerLimits(QSize size)
{
    return size.width() <= Annotation::maxStickerSide && size.height() <= Annotation::maxStickerSide
        && qint64(size.width()) * size.height() <= Annotation::maxStickerPixels;
}

// The declared size is checked before anything is decoded.
std::optional<QImage> decoded(const QByteArray& bytes)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    if (!buffer.open(QIODevice::ReadOnly))
        return std::nullopt;
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    reader.setAllocationLimit(kAllocationLimitMB);
    if (const QSize declared = reader.size(); declared.isValid() && !withinStickerLimits(declared))
        return std::nullopt;
    const auto image = ImageDecoder::decode(bytes, ImageDecoder::Orientation::upright);
    if (!image || !withinStickerLimits(image->size()))
        return std::nullopt;
    return image;
}

QString preferredImageFormat(const QMimeData* data)
{
    const QStringList formats = data->formats();
    for (const QString& preferred : {QStringLiteral("image/png"), QStringLiteral("image/tiff")}) {
        if (formats.contains(preferred))
            return preferred;
    }
    for (const QString& format : formats) {
        if (format.startsWith(QLatin1String("image/")))
            return format;
    }
    return {};
}

} // namespace

std::optional<Source> sourceOf(const QMimeData* data)
{
    if (!data)
        return std::nullopt;
    Source source;
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile() && isImageFile(url.toLocalFile()))
            source.files.append(url.toLocalFile());
    }
    if (!source.files.isEmpty())
        return source;
    const QString format = preferredImageFormat(data);
    if (format.isEmpty())
        return std::nullopt;
    source.data = data->data(format);
    if (source.data.isEmpty() || source.data.size() > maxFileBytes)
        return std::nullopt;
    return source;
}

QList<QImage> read(const Source& source)
{
    QList<QImage> images;
    qint64 total = 0;
    const auto take = [&](const std::optional<QByteArray>& bytes) {
        if (!bytes)
            return;
        const auto image = decoded(*bytes);
        if (!image)
            return;
        const qint64 pixels = qint64(image->width()) * image->height();
        if (total + pixels > maxTotalPixels)
            return;
        total += pixels;
        images.append(*image);
    };
    if (!source.files.isEmpty()) {
        for (const QString& path : source.files)
            take(boundedContents(path));
        return images;
    }
    take(source.data);
    return images;
}

} // namespace DroppedImages
