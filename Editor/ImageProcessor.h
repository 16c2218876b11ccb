#pragma once

#include <QImage>

// Whole-image effects behind the blur and pixelate annotations (and other blurred backdrops).
// Both keep the input's pixel size, return a premultiplied ARGB32 image, and a null image for a
// null input. Stateless; safe from any thread.
namespace ImageProcessor {

// Gaussian blur of standard deviation `radius` pixels. Edge pixels are extended outwards, so
// the border neither darkens nor fades.
QImage gaussianBlur(const QImage& image, double radius);

// Blocks of `blockSize` pixels on a grid centred on the image, each the average of its pixels.
// Blocks cut by the image edge average only the pixels inside, so no original pixels show.
QImage pixelate(const QImage& image, double blockSize);

} // namespace ImageProcessor
