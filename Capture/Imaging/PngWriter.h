#pragma once

#include <QByteArray>
#include <QImage>

#include <optional>

// A PNG writer tuned for screenshots: 8-bit RGB, or RGBA when some pixel is not opaque, the Sub
// or Up row filter and libdeflate at its fastest level. The rows are filtered and deflated in
// bands on every core and joined into one zlib stream, so a frame costs a few milliseconds; the
// files are a few per cent larger than Qt's stock writer makes (bench/ImageEncodingBench.cpp).
// Writes no metadata but a colour profile for images that are not sRGB.
namespace PngWriter {

// The most stream bytes one IDAT chunk holds; longer streams go into several.
inline constexpr qsizetype maximumChunkBytes = qsizetype(1) << 30;

// `maximumBands` caps the bands (0: two per core; 1: all on the calling thread). `chunkBytes`
// is the most an IDAT chunk holds (tests split small images with a small one).
std::optional<QByteArray> encode(const QImage& image, int maximumBands = 0, qsizetype chunkBytes = maximumChunkBytes);

} // namespace PngWriter
