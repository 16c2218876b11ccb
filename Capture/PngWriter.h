#pragma once

#include <QByteArray>
#include <QImage>

#include <optional>

// A PNG writer tuned for screenshots: 8-bit RGB or RGBA, the Up row filter and libdeflate at
// its fastest level. About five times faster than Qt's stock writer, with files no larger on
// screen content (see bench/ImageEncodingBench.cpp). Writes no metadata but a colour profile
// for images that are not sRGB.
namespace PngWriter {

std::optional<QByteArray> encode(const QImage& image);

} // namespace PngWriter
