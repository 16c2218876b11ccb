#include "Editor/Canvas/DroppedImages.h"

#include "Capture/Imaging/ImageDecoder.h"
#include "Editor/Annotation.h"

#include <QBuffer>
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

// Whether what the header declares may become a sticker; nothing is decoded yet.
bool declaresStickerSize(QImageReader& reader)
{
    reader.setDecideFormatFromContent(true);
    reader.setAllocationLimit(kAllocationLimitMB);
    const QSize declared = reader.size();
    return !declared.isValid() || Annotation::fitsSticker(declared);
}

std::optional<QImage> sticker(std::optional<QImage> image)
{
    if (!image || !Annotation::fitsSticker(image->size()))
        return std::nullopt;
    return image;
}

std::optional<QImage> decodedFile(const QString& path)
{
    if (!QFileInfo(path).isFile())
        return std::nullopt; // opening a pipe or a device could block
    QImageReader reader(path);
    if (!declaresStickerSize(reader))
        return std::nullopt;
    return sticker(ImageDecoder::decodeFile(path, ImageDecoder::Orientation::upright));
}

std::optional<QImage> decodedData(const QByteArray& bytes)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    if (!buffer.open(QIODevice::ReadOnly))
        return std::nullopt;
    QImageReader reader(&buffer);
    if (!declaresStickerSize(reader))
        return std::nullopt;
    return sticker(ImageDecoder::decode(bytes, ImageDecoder::Orientation::upright));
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
    if (source.data.isEmpty() || source.data.size() > ImageDecoder::maximumFileBytes)
        return std::nullopt;
    return source;
}

QList<QImage> read(const Source& source)
{
    QList<QImage> images;
    qint64 total = 0;
    const auto take = [&](const std::optional<QImage>& image) {
        if (!image)
            return;
        const qint64 pixels = qint64(image->width()) * image->height();
        if (total + pixels > maxTotalPixels)
            return;
        total += pixels;
        images.append(*image);
    };
    for (const QString& path : source.files)
        take(decodedFile(path));
    if (source.files.isEmpty())
        take(decodedData(source.data));
    return images;
}

} // namespace DroppedImages
