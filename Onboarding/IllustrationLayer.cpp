/*
 * Gives the caller a painter on a transparent off-screen image that uses the target's own
 * coordinates, then draws the result back in device pixels. Shadows and blur work on the pixels
 * painted so far, so they come after the drawing and before composite(). They close the painter,
 * change or replace the image and open a new painter, so a reference from painter() must be
 * fetched again afterwards.
 */
#include "Onboarding/IllustrationLayer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

// A drop shadow's radius is about twice the standard deviation of its blur, as in Qt's effects.
constexpr double sigmaPerRadius = 0.5;

// Widths of three box blurs whose succession approximates a Gaussian of `sigma`.
std::array<int, 3> boxWidths(double sigma)
{
    constexpr int passes = 3;
    // For sigma 2 the ideal width is the root of 17, about 4.1; it drops to the odd 3 with 5 above
    // it, m rounds to 2, and the passes are 3, 3 and 5. Odd widths keep each box centred on its
    // pixel.
    const double ideal = std::sqrt(12 * sigma * sigma / passes + 1);
    int lower = static_cast<int>(std::floor(ideal));
    if (lower % 2 == 0)
        --lower;
    const int upper = lower + 2;
    const double m = std::round((12 * sigma * sigma - passes * lower * lower - 4 * passes * lower - 3 * passes) /
                                (-4 * lower - 4));
    std::array<int, 3> widths{};
    for (int i = 0; i < passes; ++i)
        widths[static_cast<size_t>(i)] = i < m ? lower : upper;
    return widths;
}

// One box pass along a line of `count` values `stride` bytes apart; outside the line is empty.
void boxLine(const uchar* source, uchar* target, int count, qsizetype stride, int half)
{
    const int width = 2 * half + 1;
    int sum = 0;
    // Primes a running sum, so each later step adds one value and drops one, whatever the width.
    // Source and target must be separate, as dropped values are read again.
    for (int i = 0; i < std::min(half, count); ++i)
        sum += source[i * stride];
    for (int i = 0; i < count; ++i) {
        if (i + half < count)
            sum += source[(i + half) * stride];
        if (i - half - 1 >= 0)
            sum -= source[(i - half - 1) * stride];
        // Divides by the full width even at the ends, rounding to nearest: 0, 90, 0 with half 1
        // becomes 30, 30, 30.
        target[i * stride] = static_cast<uchar>((sum + width / 2) / width);
    }
}

// Blurs the image in place, every byte of a pixel apart (premultiplied colours blur as they
// are), rows then columns, once for each box width.
void blurImage(QImage& image, double sigma)
{
    if (sigma < 0.2)
        return;
    const int w = image.width(), h = image.height();
    // One byte for an alpha mask, four for a premultiplied colour image.
    const int channels = image.depth() / 8;
    const qsizetype line = image.bytesPerLine();
    std::vector<uchar> scratch(static_cast<size_t>(line) * static_cast<size_t>(h));
    uchar* bits = image.bits();
    for (const int box : boxWidths(sigma)) {
        const int half = (box - 1) / 2;
        for (int c = 0; c < channels; ++c) {
            // Rows go into the scratch buffer and columns come back, so each box ends with its
            // result in the image.
            for (int y = 0; y < h; ++y)
                boxLine(bits + y * line + c, scratch.data() + y * line + c, w, channels, half);
            for (int x = 0; x < w; ++x)
                boxLine(scratch.data() + x * channels + c, bits + x * channels + c, h, line, half);
        }
    }
}

double transformScale(const QTransform& transform) { return std::sqrt(std::abs(transform.determinant())); }

} // namespace

IllustrationLayer::IllustrationLayer(QPainter& target, const QRectF& bounds)
    : m_target(target), m_transform(target.combinedTransform())
{
    // Rounds outwards to whole pixels, so composite() can place the image without resampling;
    // empty bounds still give a 1 by 1 image.
    const QRect pixels = m_transform.mapRect(bounds).toAlignedRect();
    m_origin = pixels.topLeft();
    m_image = QImage(pixels.size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    m_image.fill(Qt::transparent);
    beginPainting(m_transform * QTransform::fromTranslate(-m_origin.x(), -m_origin.y()));
}

IllustrationLayer::~IllustrationLayer() = default;

void IllustrationLayer::beginPainting(const QTransform& transform)
{
    m_painter = std::make_unique<QPainter>(&m_image);
    m_painter->setRenderHints(m_target.renderHints());
    m_painter->setTransform(transform);
}

void IllustrationLayer::endPainting()
{
    if (m_painter)
        m_painter->end();
    m_painter.reset();
}

void IllustrationLayer::clipTo(const QPainterPath& shape)
{
    QImage mask(m_image.size(), QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    {
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing);
        // The mask uses the layer's transform, so the shape is given in the caller's coordinates.
        // Only existing pixels are cut; later drawing is not clipped.
        p.setTransform(m_painter->transform());
        p.fillPath(shape, Qt::black);
    }
    QPainter& p = *m_painter;
    p.save();
    p.resetTransform();
    p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    p.drawImage(0, 0, mask);
    p.restore();
}

void IllustrationLayer::addShadow(const Theme::ShadowStyle& shadow)
{
    if (!m_painter || shadow.color.alpha() == 0)
        return;
    const QTransform userTransform = m_painter->transform();
    const double scale = transformScale(m_transform);
    const double sigma = shadow.radius * sigmaPerRadius * scale;
    // Subtracting the mapped origin cancels the translation and leaves the scaled or rotated
    // offset.
    const QPointF offset = m_transform.map(QPointF(shadow.x, shadow.y)) - m_transform.map(QPointF(0, 0));
    // Three sigmas hold nearly all of the blur: radius 4 at scale 2 gives sigma 4 and a pad of 13
    // without an offset.
    const int pad = static_cast<int>(std::ceil(3 * sigma + std::max(std::abs(offset.x()), std::abs(offset.y())))) + 1;
    endPainting();

    // The silhouette, offset, on an image grown by the blur's reach on every side.
    const QSize grown = m_image.size() + QSize(2 * pad, 2 * pad);
    QImage alpha(grown, QImage::Format_Alpha8);
    alpha.fill(0);
    {
        QPainter p(&alpha);
        p.drawImage(QPointF(pad, pad) + offset, m_image);
    }
    blurImage(alpha, sigma);

    QImage combined(grown, QImage::Format_ARGB32_Premultiplied);
    combined.fill(shadow.color);
    {
        QPainter p(&combined);
        // Keeps the shadow's colour only as far as the blurred silhouette covers it; the layer's
        // own picture then goes on top.
        p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        p.drawImage(0, 0, alpha);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.drawImage(pad, pad, m_image);
    }
    m_image = combined;
    // The image grew by the pad, so the origin moves back and the painter's transform forward,
    // which keeps the content in place.
    m_origin -= QPoint(pad, pad);
    beginPainting(userTransform * QTransform::fromTranslate(pad, pad));
}

void IllustrationLayer::blur(double radius)
{
    if (!m_painter)
        return;
    const QTransform userTransform = m_painter->transform();
    endPainting();
    // The image does not grow here, so blur that would spread past its edges is lost.
    blurImage(m_image, radius * sigmaPerRadius * transformScale(m_transform));
    beginPainting(userTransform);
}

void IllustrationLayer::composite(double opacity)
{
    endPainting();
    m_target.save();
    // The pixels already include the target's transform; applying it again would scale them twice.
    m_target.resetTransform();
    m_target.setOpacity(m_target.opacity() * opacity);
    m_target.drawImage(m_origin, m_image);
    m_target.restore();
}
