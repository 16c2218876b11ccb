/*
 * Turns a drag into pictures in two stages. sourceOf() makes a cheap choice from the first bytes,
 * taking local image files or else one block of image data, and read() then decodes that choice.
 * Both kinds pass the same gates in read(): the size the header declares, the size after decoding,
 * and a running pixel total for the whole drop. A picture that fails a gate is listed with its
 * reason, and that list is what refusalToast() turns into a notice.
 */
#include "Editor/Canvas/DroppedImages.h"

#include "Capture/Imaging/ImageDecoder.h"
#include "Editor/Annotation.h"
#include "QuickAccess/RefusedFilesToast.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMimeData>
#include <QUrl>

#include <cerrno>
#include <functional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace DroppedImages {

namespace {

// In megabytes, the unit QImageReader takes.
constexpr int kAllocationLimitMB = 512;

// Closes the descriptor on every way out of the function. Make it only from a descriptor that
// opened, and don't copy it, as each copy would close the same number again.
struct FileDescriptor {
    int fd;
    ~FileDescriptor() { ::close(fd); }
};

// A regular file whose first bytes are an image's. Opened without blocking and looked at
// before it is read: no folder, device or pipe, which could block or never end.
bool isImageFile(const QString& path)
{
    // O_NONBLOCK lets the open of a pipe without a writer return at once, and O_NOCTTY keeps a
    // terminal from becoming the process's controlling one.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return false;
    const FileDescriptor file{fd};
    struct stat info {};
    // Asks about the open descriptor, not the path, so the file checked is the file read even if
    // the path changes meanwhile.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    char head[ImageDecoder::headBytes];
    ssize_t n = -1;
    // A signal may interrupt the read before any byte arrives, which is no reason to reject the
    // file.
    do
        n = ::read(fd, head, sizeof head);
    while (n < 0 && errno == EINTR);
    // A file shorter than the buffer is judged by the n bytes it has; an empty one gives 0 and is
    // no image.
    return n > 0 && ImageDecoder::startsLikeImage(QByteArray(head, qsizetype(n)));
}

QString tooLarge(QSize size)
{
    return QStringLiteral("The picture is too large (%1 × %2 pixels).").arg(size.width()).arg(size.height());
}

// Whether what the header declares may become a sticker; nothing is decoded yet.
bool declaresStickerSize(QImageReader& reader, QString* refusal)
{
    reader.setDecideFormatFromContent(true);
    reader.setAllocationLimit(kAllocationLimitMB);
    const QSize declared = reader.size();
    // A header that gives no size is let through here, and sticker() then judges the decoded size.
    if (!declared.isValid() || Annotation::fitsSticker(declared))
        return true;
    *refusal = tooLarge(declared);
    return false;
}

// Second gate, on the real size. An image that did not decode passes through empty, with the
// decoder's reason left in `refusal`.
std::optional<QImage> sticker(std::optional<QImage> image, QString* refusal)
{
    if (image && !Annotation::fitsSticker(image->size())) {
        *refusal = tooLarge(image->size());
        return std::nullopt;
    }
    return image;
}

std::optional<QImage> decodedFile(const QString& path, QString* refusal)
{
    // Asked again because read() may run some time after sourceOf() looked, and the path may have
    // come to name something else.
    if (!QFileInfo(path).isFile()) {
        *refusal = QStringLiteral("It is not a regular file."); // opening a pipe or a device could block
        return std::nullopt;
    }
    QImageReader reader(path);
    if (!declaresStickerSize(reader, refusal))
        return std::nullopt;
    return sticker(ImageDecoder::decodeFile(path, ImageDecoder::Orientation::upright, refusal), refusal);
}

std::optional<QImage> decodedData(const QByteArray& bytes, QString* refusal)
{
    // QBuffer wants a pointer to a non-const array; the copy shares its bytes with the original.
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    if (!buffer.open(QIODevice::ReadOnly)) {
        *refusal = QStringLiteral("The image is damaged or incomplete.");
        return std::nullopt;
    }
    QImageReader reader(&buffer);
    if (!declaresStickerSize(reader, refusal))
        return std::nullopt;
    return sticker(ImageDecoder::decode(bytes, ImageDecoder::Orientation::upright, refusal), refusal);
}

QString preferredImageFormat(const QMimeData* data)
{
    const QStringList formats = data->formats();
    // PNG first, then TIFF, then the first image type in the drag's own order. An empty string
    // means there is none.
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
    // Files that are no images are passed over without a notice. One image file is enough for the
    // drag's image data to be ignored.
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
    if (source.data.isEmpty() || source.data.size() > ImageDecoder::maximumFileBytes
        || !ImageDecoder::startsLikeImage(source.data.left(ImageDecoder::headBytes)))
        return std::nullopt;
    return source;
}

Outcome read(const Source& source)
{
    Outcome out;
    qint64 total = 0;
    const auto take = [&](const QString& file, const std::function<std::optional<QImage>(QString*)>& decode) {
        QString why;
        const std::optional<QImage> image = decode(&why);
        if (!image) {
            out.refused.append({file, why.isEmpty() ? QStringLiteral("The image is damaged or incomplete.") : why});
            return;
        }
        // Widened before multiplying, as the product of two ints could overflow.
        const qint64 pixels = qint64(image->width()) * image->height();
        // The limit is 134,217,728 pixels. With 100 million taken, a picture of 40 million is
        // refused and adds nothing to the total, so a later one of 30 million still fits.
        if (total + pixels > maxTotalPixels) {
            out.refused.append({file, QStringLiteral("The pictures dropped together are too large.")});
            return;
        }
        total += pixels;
        out.images.append(*image);
    };
    for (const QString& path : source.files)
        take(path, [&path](QString* why) { return decodedFile(path, why); });
    // The data has no file name, so its refusal carries an empty one.
    if (source.files.isEmpty())
        take(QString(), [&source](QString* why) { return decodedData(source.data, why); });
    return out;
}

ToastContent refusalToast(const QList<std::pair<QString, QString>>& refused)
{
    return RefusedFilesToast::make(refused, QStringLiteral(" could not be added"), QStringLiteral("pictures"),
                                   QStringLiteral("The dropped picture"));
}

} // namespace DroppedImages
