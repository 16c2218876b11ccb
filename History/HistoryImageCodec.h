#pragma once

#include <QByteArray>
#include <QImage>

#include <optional>

// The image files of the history: base and edited images as PNG, thumbnails as JPEG.
namespace HistoryImageCodec {

std::optional<QByteArray> encodePNG(const QImage& image);

// The thumbnail rule: longest side at most 720 px (never enlarged), JPEG at 0.85, visible
// transparency over white.
inline constexpr int kThumbnailMaxSide = 720;
inline constexpr double kThumbnailQuality = 0.85;
std::optional<QByteArray> thumbnailJPEG(const QImage& image);

} // namespace HistoryImageCodec
