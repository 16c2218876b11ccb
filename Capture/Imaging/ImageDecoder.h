#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

// Reads image files: HEIC through libheif, everything else through Qt's readers. A file
// that is truncated, corrupt or larger than ImageExtensions::maximumSide on a side gives
// nothing rather than a partly grey picture.
namespace ImageDecoder {

// Upright turns photographs by their stored orientation (EXIF); as stored keeps the pixels.
enum class Orientation { asStored, upright };

std::optional<QImage> decode(const QByteArray& data, Orientation orientation = Orientation::asStored);
std::optional<QImage> decodeFile(const QString& path, Orientation orientation = Orientation::asStored);

} // namespace ImageDecoder
