/*
 * Offers a dragged card as a file URL and as PNG bytes. The PNG type is announced without any
 * bytes being made; they are produced at the first request for them and kept for later ones, while
 * other types go to the base class.
 */
#include "QuickAccess/Cards/CardDragMimeData.h"

#include "Capture/Imaging/ImageDecoder.h"
#include "Capture/Imaging/ImageExtensions.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace {

// More than any capture's PNG; a file larger than this is not a drag file of ours.
constexpr qint64 largestPNG = 512LL * 1024 * 1024;

} // namespace

CardDragMimeData::CardDragMimeData(const QString& file, const EncodedImage& image) : m_file(file), m_image(image)
{
    setUrls({QUrl::fromLocalFile(file)});
}

QStringList CardDragMimeData::formats() const
{
    QStringList all = QMimeData::formats();
    if (!all.contains(pngType))
        all.append(pngType);
    return all;
}

bool CardDragMimeData::hasFormat(const QString& mimeType) const
{
    return mimeType == pngType || QMimeData::hasFormat(mimeType);
}

QVariant CardDragMimeData::retrieveData(const QString& mimeType, QMetaType type) const
{
    if (mimeType != pngType)
        return QMimeData::retrieveData(mimeType, type);
    // The sources are tried from cheapest to dearest: the file, the bytes the image already has,
    // then a new encoding. Each is used only when those before it gave nothing, so a file that is
    // gone or cannot be opened falls through to the next. If all fail, m_png stays empty and the
    // next request tries again.
    if (m_png.isEmpty()) {
        const QFileInfo info(m_file);
        if (info.suffix().compare(QLatin1String("png"), Qt::CaseInsensitive) == 0 && info.isFile()
            && info.size() <= largestPNG) {
            QFile f(m_file);
            if (f.open(QIODevice::ReadOnly))
                m_png = f.readAll();
        }
        if (m_png.isEmpty())
            m_png = m_image.bytes().value_or(QByteArray());
        if (m_png.isEmpty()) {
            // Without a picture of its own the file is the picture.
            const QImage pixels = m_image.isNull() ? ImageDecoder::decodeFile(m_file).value_or(QImage()) : m_image.pixelsNow();
            if (const auto encoded = ImageExtensions::encoded(pixels, ImageFormat::png, 1.0))
                m_png = *encoded;
        }
    }
    return m_png;
}
