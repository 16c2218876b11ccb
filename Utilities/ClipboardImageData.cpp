/*
 * Serves one PNG in the form each clipboard reader asks for: the bytes as they are, a TIFF made
 * from them, or a decoded QImage for Qt's own image type.
 */
#include "Utilities/ClipboardImageData.h"

#include "Capture/Imaging/ImageDecoder.h"
#include "Utilities/ClipboardService.h"

namespace {

const QString qtImageType = QStringLiteral("application/x-qt-image");

} // namespace

ClipboardImageData::ClipboardImageData(QByteArray png) : m_png(std::move(png)) {}

QStringList ClipboardImageData::formats() const { return {pngType, tiffType}; }

bool ClipboardImageData::hasFormat(const QString& mimeType) const { return mimeType == pngType || mimeType == tiffType; }

QVariant ClipboardImageData::retrieveData(const QString& mimeType, QMetaType type) const
{
    if (mimeType == pngType)
        return m_png;
    if (mimeType == tiffType) {
        // A failed decode or encoding is kept as empty bytes, so later requests do not try again.
        if (!m_tiff) {
            const std::optional<QImage> image = ImageDecoder::decode(m_png);
            m_tiff = image ? ClipboardService::tiffData(*image).value_or(QByteArray()) : QByteArray();
        }
        return *m_tiff;
    }
    if (mimeType == qtImageType)
        return ImageDecoder::decode(m_png).value_or(QImage());
    return QMimeData::retrieveData(mimeType, type);
}
