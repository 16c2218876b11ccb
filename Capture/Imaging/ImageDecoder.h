#pragma once

#include "Capture/Imaging/ImageExtensions.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

// Reads image files: HEIC through libheif, the other raster formats Morvex opens (PNG, JPEG,
// GIF, BMP, TIFF, WebP) through Qt's readers, picked by their content rather than their name.
// A file that is truncated, corrupt, of another kind (a vector drawing named .png), larger
// than ImageExtensions::maximumSide on a side or of more than maximumDecodedPixels pixels
// gives nothing rather than a partly grey picture or a vast allocation. Where asked, `refusal`
// says why in words for the user. Safe from any thread.
namespace ImageDecoder {

// Upright turns photographs by their stored orientation (EXIF); as stored keeps the pixels.
enum class Orientation { asStored, upright };

// Files larger than this are not read.
inline constexpr qint64 maximumFileBytes = qint64(256) << 20;

// Whether data starting with `head` (its first bytes; 16 are enough) is of a kind decode() reads:
// PNG, JPEG, GIF, BMP, TIFF, WebP or HEIF. Nothing is decoded: the rest may still fail.
bool startsLikeImage(const QByteArray& head);
inline constexpr qsizetype headBytes = 16;

// `room`: the pixels the caller has room for now, which may be fewer than the limit; a picture
// of more is refused, said as such, before its pixels are decoded.
std::optional<QImage> decode(const QByteArray& data, Orientation orientation = Orientation::asStored,
                             QString* refusal = nullptr, qint64 room = ImageExtensions::maximumDecodedPixels);
// Only regular files are read (never a pipe, a device or a folder, which could block or never
// end), and only up to maximumFileBytes.
std::optional<QImage> decodeFile(const QString& path, Orientation orientation = Orientation::asStored,
                                 QString* refusal = nullptr, qint64 room = ImageExtensions::maximumDecodedPixels);

} // namespace ImageDecoder
