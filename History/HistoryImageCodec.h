#pragma once

#include <QByteArray>
#include <QImage>

#include <optional>

// Image encoding of the history store, in one place so that a faster encoder can replace it.
namespace HistoryImageCodec {

std::optional<QByteArray> encodePNG(const QImage& image);
// Quality 0...1. Transparent areas are composited over opaque white first.
std::optional<QByteArray> encodeJPEG(const QImage& image, double quality);
// Sides times the factor, rounded, at least 1 px; a null image for a factor of 0 or below.
QImage resized(const QImage& image, double factor);

// The thumbnail rule: longest side at most 720 px (never enlarged), JPEG at 0.85.
inline constexpr int kThumbnailMaxSide = 720;
inline constexpr double kThumbnailQuality = 0.85;
std::optional<QByteArray> thumbnailJPEG(const QImage& image);

} // namespace HistoryImageCodec
