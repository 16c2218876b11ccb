#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

// Reads image files: HEIC through libheif, everything else through Qt's readers. A file
// that is truncated, corrupt or larger than ImageExtensions::maximumSide on a side gives
// nothing rather than a partly grey picture.
namespace ImageDecoder {

std::optional<QImage> decode(const QByteArray& data);
std::optional<QImage> decodeFile(const QString& path);

} // namespace ImageDecoder
