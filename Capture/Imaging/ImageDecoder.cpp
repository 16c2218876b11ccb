/*
 * Turns the bytes of an image file into a QImage, or refuses them with a sentence for the user.
 * decodeFile() reads the file under a size cap and passes the bytes to decode(), which sends HEIF
 * data to its own codec and the rest to Qt. PNG and JPEG data is first walked by hand, since the
 * readers may accept a file that was cut short. Dimensions are checked before decoding where the
 * header gives them, and again on the finished picture.
 */
#include "Capture/Imaging/ImageDecoder.h"

#include "Capture/Imaging/HeifCodec.h"
#include "Capture/Imaging/ImageExtensions.h"
#include "Platform/RegularFileReader.h"

#include <QBuffer>
#include <QImageReader>
#include <QtEndian>

#include <algorithm>

namespace ImageDecoder {

namespace {

// Above the largest picture the pixel limit lets through, at four bytes a pixel.
constexpr int readerAllocationLimitMB = 1024;

// What Qt reads that Morvex opens: raster images only, never a vector drawing or a document.
// Plain constants, so a read still running at exit finds them.
bool isRasterFormat(const QByteArray& format)
{
    constexpr const char* formats[] = {"png", "jpeg", "jpg", "gif", "bmp", "tiff", "tif", "webp"};
    return std::any_of(std::begin(formats), std::end(formats), [&](const char* f) { return format == f; });
}

bool withinLimits(const QSize& size)
{
    // Widened before multiplying, since the product of two int sides can overflow an int.
    return size.width() <= ImageExtensions::maximumSide && size.height() <= ImageExtensions::maximumSide
        && qint64(size.width()) * size.height() <= ImageExtensions::maximumDecodedPixels;
}

QString damaged() { return QStringLiteral("The image is damaged or incomplete."); }

QString tooLarge(const QSize& size)
{
    return QStringLiteral("The picture is too large (%1 × %2 pixels).").arg(size.width()).arg(size.height());
}

QString noRoom(const QSize& size)
{
    return QStringLiteral("It is too large to open beside the pictures open now (%1 × %2 pixels). Close an editor and "
                          "open it again.")
        .arg(size.width())
        .arg(size.height());
}

// Within the limits, else why not.
QString refusalFor(const QSize& size, qint64 room)
{
    // The fixed limits come first: closing an editor would not help a picture that exceeds them.
    // `room` counts pixels, not bytes.
    if (!withinLimits(size))
        return tooLarge(size);
    if (qint64(size.width()) * size.height() > room)
        return noRoom(size);
    return {};
}

QString fileTooLarge()
{
    return QStringLiteral("The file is larger than %1 MB.").arg(maximumFileBytes >> 20);
}

// The caller makes sure that four bytes exist at `offset`.
quint32 bigEndian32(const QByteArray& data, qsizetype offset)
{
    return qFromBigEndian<quint32>(data.constData() + offset);
}

// The length is passed because some prefixes contain a zero byte, such as "II*\0", where a string
// comparison would stop early.
bool startsWith(const QByteArray& data, const char* prefix, qsizetype length)
{
    return data.size() >= length && std::memcmp(data.constData(), prefix, size_t(length)) == 0;
}

// Every chunk lies inside the data and the last one is IEND. Qt's reader accepts a file cut
// off after its pixel data.
bool pngIsComplete(const QByteArray& data)
{
    // Skips the signature, which decode() has already matched. Every chunk has 12 bytes around its
    // content: length, type and checksum.
    qsizetype offset = 8;
    while (offset + 12 <= data.size()) {
        const quint32 length = bigEndian32(data, offset);
        // Subtracting from the size avoids an overflow in adding a huge length, and the loop
        // condition keeps the result from going negative. In 57 bytes, a chunk at offset 33 has
        // room for 12 bytes of content, so a length of 13 is refused.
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
    // Starts after the two-byte start marker that decode() has matched.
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
        // Restart markers stand alone, with no length after them, so just their two bytes are
        // skipped.
        if (marker >= 0xd0 && marker <= 0xd7) {
            offset += 2;
            continue;
        }
        // The length includes its own two bytes, so less than 2 is malformed. The bytes ff e0 00
        // 10 give 16, and the next marker is 18 bytes further on.
        const qsizetype length = (qsizetype(bytes[offset + 2]) << 8) | bytes[offset + 3];
        if (length < 2 || offset + 2 + length > size)
            return false;
        if (marker == 0xda) {
            // Searching starts after the scan's header. Earlier segments were jumped by length, so
            // the end marker of a thumbnail embedded in one does not count. The tail borrows the
            // bytes of `data` without copying them.
            const QByteArray tail = QByteArray::fromRawData(data.constData() + offset + 2 + length, size - offset - 2 - length);
            return tail.contains(QByteArrayView("\xff\xd9", 2));
        }
        offset += 2 + length;
    }
    return false;
}

} // namespace

// Needs just the first 12 bytes. A yes is a hint and no proof that the file decodes: two letters
// are enough for a BMP.
bool startsLikeImage(const QByteArray& head)
{
    if (startsWith(head, "\x89PNG\r\n\x1a\n", 8) || startsWith(head, "\xff\xd8\xff", 3) || startsWith(head, "GIF87a", 6)
        || startsWith(head, "GIF89a", 6) || startsWith(head, "BM", 2) || startsWith(head, "II*\0", 4)
        || startsWith(head, "MM\0*", 4))
        return true;
    // The four bytes between the two tags hold a size and are not compared.
    if (head.size() >= 12 && startsWith(head, "RIFF", 4) && head.mid(8, 4) == "WEBP")
        return true;
    // An ISO base media file of a HEIF brand.
    if (head.size() < 12 || head.mid(4, 4) != "ftyp")
        return false;
    const QByteArray brand = head.mid(8, 4);
    for (const char* heif : {"heic", "heix", "hevc", "hevx", "heim", "heis", "hevm", "hevs", "mif1", "msf1"}) {
        if (brand == heif)
            return true;
    }
    return false;
}

std::optional<QImage> decode(const QByteArray& data, Orientation orientation, QString* refusal, qint64 room)
{
    // Writes the reason only on failure, so a caller's string is left untouched by success. The
    // pointer may be null.
    const auto refuse = [refusal](const QString& why) {
        if (refusal)
            *refusal = why;
        return std::nullopt;
    };
    if (data.isEmpty())
        return refuse(QStringLiteral("The file is empty."));
    if (HeifCodec::looksLikeHeif(data)) {
        if (auto image = HeifCodec::decode(data)) {
            // The codec hands back a finished picture, so `room` can be checked only after
            // decoding.
            if (const QString why = refusalFor(image->size(), room); !why.isEmpty())
                return refuse(why);
            return image;
        }
        return refuse(QStringLiteral("The image is damaged or too large."));
    }
    if (startsWith(data, "\x89PNG\r\n\x1a\n", 8) && !pngIsComplete(data))
        return refuse(damaged());
    if (startsWith(data, "\xff\xd8", 2) && !jpegIsComplete(data))
        return refuse(damaged());

    QByteArray copy = data; // shares the bytes; the buffer needs a non-const array
    QBuffer buffer(&copy);
    if (!buffer.open(QIODevice::ReadOnly))
        return refuse(damaged());
    // Detected from the content, so a misleading file name has no effect.
    const QByteArray format = QImageReader::imageFormat(&buffer);
    if (!isRasterFormat(format))
        return refuse(QStringLiteral("It is not an image Morvex opens."));
    // The reader has to start at the first byte, wherever detection left the buffer.
    buffer.seek(0);
    QImageReader reader(&buffer, format);
    reader.setAllocationLimit(readerAllocationLimitMB);
    reader.setAutoTransform(orientation == Orientation::upright);
    // Usually known from the header, so an oversized picture is refused before its pixels are
    // allocated. Not every file reveals it; an invalid size passes on to the check after reading.
    const QSize size = reader.size();
    if (size.isValid()) {
        if (const QString why = refusalFor(size, room); !why.isEmpty())
            return refuse(why);
    }
    QImage image;
    if (!reader.read(&image))
        return refuse(damaged());
    // Covers pictures whose size was unknown before, and judges the picture as it is after any
    // rotation.
    if (const QString why = refusalFor(image.size(), room); !why.isEmpty())
        return refuse(why);
    if (!ImageExtensions::isUsable(image))
        return refuse(damaged());
    return image;
}

std::optional<QImage> decodeFile(const QString& path, Orientation orientation, QString* refusal, qint64 room)
{
    const auto refuse = [refusal](const QString& why) {
        if (refusal)
            *refusal = why;
        return std::nullopt;
    };
    // The cap applies to the file's bytes; a small file can still unpack to a huge picture, which
    // decode() checks separately.
    const RegularFileReader::Result file = RegularFileReader::read(path, maximumFileBytes);
    switch (file.failure) {
    case RegularFileReader::Failure::none:
        break;
    case RegularFileReader::Failure::missing:
    case RegularFileReader::Failure::unreadable:
        return refuse(RegularFileReader::unreadableText(file.error));
    case RegularFileReader::Failure::notRegular:
        return refuse(QStringLiteral("It is not a regular file."));
    case RegularFileReader::Failure::tooLarge:
        return refuse(fileTooLarge());
    }
    // From here decode() fills in `refusal` itself.
    return decode(file.data, orientation, refusal, room);
}

} // namespace ImageDecoder
