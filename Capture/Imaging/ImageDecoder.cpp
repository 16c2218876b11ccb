#include "Capture/Imaging/ImageDecoder.h"

#include "Capture/Imaging/HeifCodec.h"
#include "Capture/Imaging/ImageExtensions.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QtEndian>

#include <cstring>

namespace ImageDecoder {

namespace {

constexpr int readerAllocationLimitMB = 4096;

quint32 bigEndian32(const QByteArray& data, qsizetype offset)
{
    return qFromBigEndian<quint32>(data.constData() + offset);
}

bool startsWith(const QByteArray& data, const char* prefix, qsizetype length)
{
    return data.size() >= length && std::memcmp(data.constData(), prefix, size_t(length)) == 0;
}

// Every chunk lies inside the data and the last one is IEND. Qt's reader accepts a file cut
// off after its pixel data.
bool pngIsComplete(const QByteArray& data)
{
    qsizetype offset = 8;
    while (offset + 12 <= data.size()) {
        const quint32 length = bigEndian32(data, offset);
        if (length > 0x7fffffffu || qsizetype(length) > data.size() - offset - 12)
            return false;
        if (std::memcmp(data.constData() + offset + 4, "IEND", 4) == 0)
            return true;
        offset += 12 + qsizetype(length);
    }
    return false;
}

// The end-of-image marker follows the first scan of the main image. libjpeg pads a cut-off
// file with grey and reports success, so the reader alone cannot tell.
bool jpegIsComplete(const QByteArray& data)
{
    const auto* bytes = reinterpret_cast<const uchar*>(data.constData());
    const qsizetype size = data.size();
    qsizetype offset = 2;
    while (offset + 4 <= size) {
        if (bytes[offset] != 0xff)
            return false;
        const uchar marker = bytes[offset + 1];
        if (marker == 0xff) { // fill byte
            ++offset;
            continue;
        }
        if (marker == 0xd9)
            return false; // an end before any scan
        if (marker >= 0xd0 && marker <= 0xd7) {
            offset += 2;
            continue;
        }
        const qsizetype length = (qsizetype(bytes[offset + 2]) << 8) | bytes[offset + 3];
        if (length < 2 || offset + 2 + length > size)
            return false;
        if (marker == 0xda) {
            const QByteArray tail = QByteArray::fromRawData(data.constData() + offset + 2 + length, size - offset - 2 - length);
            return tail.contains(QByteArrayView("\xff\xd9", 2));
        }
        offset += 2 + length;
    }
    return false;
}

} // namespace

std::optional<QImage> decode(const QByteArray& data, Orientation orientation)
{
    if (data.isEmpty())
        return std::nullopt;
    if (HeifCodec::looksLikeHeif(data))
        return HeifCodec::decode(data);
    if (startsWith(data, "\x89PNG\r\n\x1a\n", 8) && !pngIsComplete(data))
        return std::nullopt;
    if (startsWith(data, "\xff\xd8", 2) && !jpegIsComplete(data))
        return std::nullopt;

    QByteArray copy = data; // shares the bytes; the buffer needs a non-const array
    QBuffer buffer(&copy);
    if (!buffer.open(QIODevice::ReadOnly))
        return std::nullopt;
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    reader.setAllocationLimit(readerAllocationLimitMB);
    reader.setAutoTransform(orientation == Orientation::upright);
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > ImageExtensions::maximumSide || size.height() > ImageExtensions::maximumSide))
        return std::nullopt;
    QImage image;
    if (!reader.read(&image) || !ImageExtensions::isUsable(image))
        return std::nullopt;
    return image;
}

std::optional<QImage> decodeFile(const QString& path, Orientation orientation)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return decode(file.readAll(), orientation);
}

} // namespace ImageDecoder
