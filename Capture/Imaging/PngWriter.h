#pragma once

#include <QByteArray>
#include <QImage>

#include <optional>

// A PNG writer tuned for screenshots: 8-bit RGB or RGBA, the Sub or Up row filter and
// libdeflate at its fastest level. About six times faster than Qt's stock writer for files a
// few per cent larger (bench/ImageEncodingBench.cpp). Writes no metadata but a colour profile
// for images that are not sRGB.
namespace PngWriter {

std::optional<QByteArray> encode(const QImage& image);

} // namespace PngWriter
