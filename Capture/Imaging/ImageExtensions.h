#pragma once

#include "Capture/Imaging/InterpolationQuality.h"
#include "Models/ImageFormat.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QRectF>
#include <QSizeF>

#include <optional>

// Pure operations on captured images: encoding, the transparency test, resizing, rotation,
// the dominant border colour and flattening. Each takes an image and returns a new value, or
// nothing when the input is unusable (null, empty or larger than maximumSide on a side) or a
// bitmap cannot be had. Safe from any thread.
namespace ImageExtensions {

inline constexpr int maximumSide = 30000;
// Pictures read from files are refused beyond this many pixels (under 1 GB decoded), whatever
// their sides.
inline constexpr qint64 maximumDecodedPixels = 200'000'000;

// Whether the operations accept this image at all.
bool isUsable(const QImage& image);

// Whether the image carries an alpha channel (an alpha-only image does not count).
bool hasAlpha(const QImage& image);

// Whether every pixel is fully opaque: true without an alpha channel, else read from every
// pixel's alpha (exactly, unlike the sampled test below, since lossless writers drop the
// channel on its answer).
bool isOpaque(const QImage& image);

// The complete file bytes of one image. Quality (0...1) drives the lossy writers (jpeg,
// heic) only; jpeg flattens visible transparency onto white, the others keep alpha.
std::optional<QByteArray> encoded(const QImage& image, ImageFormat format, double quality);

// Any pixel with alpha below 250: the four corners exactly, the rest through a nearest-pixel
// reduction to at most 64 x 64.
bool hasVisibleTransparency(const QImage& image);

// Sides scaled by `factor`, rounded half away from zero, at least 1.
std::optional<QImage> resized(const QImage& image, double factor, InterpolationQuality interpolation);

// The image reduced to the smallest size that still covers `points` at `pixelsPerPoint` (two
// unless said); nothing when no reduction is needed.
std::optional<QImage> downsampled(const QImage& image, const QSizeF& points, InterpolationQuality interpolation,
                                  double pixelsPerPoint = 2);

// A quarter turn; clockwise turns the top edge into the right edge.
std::optional<QImage> rotated90(const QImage& image, bool clockwise);

// The mean colour of the most common 15-bit colour bucket of the image's border band (of the
// whole image when the border is transparent), sampled at most sampleSide x sampleSide.
std::optional<QColor> edgeDominantColor(const QImage& image, int sampleSide);

// The image drawn over an opaque fill of `color`; the result has no alpha.
std::optional<QImage> composited(const QImage& image, const QColor& color);

// The part of an image of `image` size that fills `target` with its aspect kept: the centre,
// cut to the target's proportions (scaled to cover, never letterboxed). Empty for an empty size.
QRectF fillSource(QSizeF image, QSizeF target);

} // namespace ImageExtensions
