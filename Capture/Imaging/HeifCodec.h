#pragma once

#include <QByteArray>
#include <QImage>

#include <optional>

// HEIC files through libheif (HEVC via x265 and libde265), alpha kept as an auxiliary image.
namespace HeifCodec {

// Whether the bytes start like a HEIF file.
bool looksLikeHeif(const QByteArray& data);

// Whether an HEVC encoder loads, so that encode() can work; asked once.
bool encoderAvailable();

// Quality in per cent, 0 to 100.
std::optional<QByteArray> encode(const QImage& image, int quality);

// Nothing for truncated, corrupt or oversized files.
std::optional<QImage> decode(const QByteArray& data);

} // namespace HeifCodec
