/*
 * Checks the image helpers on small synthetic pictures: transparency detection, resizing, quarter
 * turns, the dominant edge colour and flattening. Tables of cases hold the boundary values, and
 * the expected results pin down rounding, thresholds and tie-breaking. Helpers that return an
 * optional are also given input they must answer with nothing, such as a null image or a zero
 * factor. The builders at the top return pictures by value, so a case can alter its copy without
 * touching another.
 */
#include "Capture/Imaging/ImageExtensions.h"

#include <QColorSpace>

#include <gtest/gtest.h>

using namespace ImageExtensions;

namespace {

QImage filled(int w, int h, QRgb argb, QImage::Format format = QImage::Format_ARGB32)
{
    QImage image(w, h, format);
    image.fill(QColor::fromRgba(argb));
    return image;
}

QImage premultiplied(const QImage& image) { return image.convertToFormat(QImage::Format_ARGB32_Premultiplied); }

struct TransparencyCase {
    const char* name;
    QImage image;
    bool transparent;
};

// The image comes in by value and setPixel detaches it from the shared data, so the opaque
// original stays intact for the cases that follow.
QImage withPixel(QImage image, int x, int y, QRgb argb)
{
    image.setPixel(x, y, argb);
    return image;
}

QImage rawZeros(QImage::Format format)
{
    QImage image(8, 8, format);
    image.fill(0);
    return image;
}

} // namespace

TEST(ImageExtensions, VisibleTransparency)
{
    const QImage opaque = filled(1000, 1000, 0xff336699);
    // The cut lies between alpha 249, which counts as see-through, and 250, which does not. With
    // 64 samples over 1000 pixels the step is 999 / 63: index 0 lands on 0 and index 63 on 999,
    // which is why a single clear pixel in a corner is found, while index 32 lands on 507.4 and
    // reads 507.
    const TransparencyCase cases[] = {
        {"RGB32 with zero bytes", rawZeros(QImage::Format_RGB32), false},
        {"RGBX8888 with zero bytes", rawZeros(QImage::Format_RGBX8888), false},
        {"RGB888", rawZeros(QImage::Format_RGB888), false},
        {"alpha-only", rawZeros(QImage::Format_Alpha8), false},
        {"1x1 alpha 249", filled(1, 1, qRgba(10, 20, 30, 249)), true},
        {"1x1 alpha 250", filled(1, 1, qRgba(10, 20, 30, 250)), false},
        {"premultiplied alpha 249", premultiplied(filled(1, 1, qRgba(10, 20, 30, 249))), true},
        {"opaque 1000x1000", opaque, false},
        {"top-left corner", withPixel(opaque, 0, 0, 0), true},
        {"top-right corner", withPixel(opaque, 999, 0, 0), true},
        {"bottom-left corner", withPixel(opaque, 0, 999, 0), true},
        {"bottom-right corner", withPixel(opaque, 999, 999, 0), true},
        // 1000 px reduced to 64 samples: index 32 reads pixel 507, nothing reads 508.
        {"sampled middle pixel", withPixel(opaque, 507, 507, 0), true},
        {"unsampled middle pixel", withPixel(opaque, 508, 508, 0), false},
        {"null", QImage(), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hasVisibleTransparency(c.image), c.transparent) << c.name;
}

TEST(ImageExtensions, ResizedSidesRoundHalfAwayFromZero)
{
    struct Case {
        QSize source;
        double factor;
        std::optional<QSize> expected;
    };
    // Halves go up: 3 x 0.5 = 1.5 gives 2, and 10 x 0.25 = 2.5 gives 3, where rounding to even
    // would give 2. A side that would round to nothing is held at one pixel, as 100 x 0.001 = 0.1
    // gives 1. NaN needs care because it compares false with everything, so a plain test for
    // factor <= 0 lets it through.
    const Case cases[] = {
        {{100, 100}, 0, std::nullopt},
        {{100, 100}, -1, std::nullopt},
        {{100, 100}, std::nan(""), std::nullopt},
        {{100, 100}, 0.001, QSize(1, 1)},
        {{3, 3}, 0.5, QSize(2, 2)},
        {{10, 6}, 0.25, QSize(3, 2)},
        {{1600, 1000}, 0.5, QSize(800, 500)},
        {{100, 100}, 301, std::nullopt}, // 30100 px: over the limit
    };
    for (const auto& c : cases) {
        const auto result = resized(filled(c.source.width(), c.source.height(), 0xff00ff00), c.factor, InterpolationQuality::high);
        ASSERT_EQ(result.has_value(), c.expected.has_value()) << c.source.width() << " x " << c.factor;
        if (result) {
            EXPECT_EQ(result->size(), *c.expected) << c.source.width() << " x " << c.factor;
        }
    }
}

TEST(ImageExtensions, ResizedKeepsAlphaAndColorSpace)
{
    // Clear red rather than clear black: the colour is there but the alpha of 0 has to survive the
    // scaling.
    QImage source = filled(40, 40, qRgba(255, 0, 0, 0));
    source.setColorSpace(QColorSpace(QColorSpace::DisplayP3));
    const auto half = resized(source, 0.5, InterpolationQuality::none);
    ASSERT_TRUE(half);
    EXPECT_TRUE(half->hasAlphaChannel());
    EXPECT_EQ(qAlpha(half->pixel(3, 3)), 0);
    EXPECT_EQ(half->colorSpace(), QColorSpace(QColorSpace::DisplayP3));

    // The other direction: a source without an alpha channel must not gain one, since callers
    // could then take the result for a translucent picture.
    const auto opaque = resized(filled(40, 40, 0xff123456, QImage::Format_RGB32), 0.5, InterpolationQuality::high);
    ASSERT_TRUE(opaque);
    EXPECT_FALSE(opaque->hasAlphaChannel());
    EXPECT_EQ(opaque->pixel(5, 5), 0xff123456u);
}

TEST(ImageExtensions, Downsampled)
{
    const QImage image = filled(400, 284, 0xff000000);
    // Without a last argument two pixels are counted per point, so 200 x 142 points need 400 x 284
    // pixels, which is all the image has.
    EXPECT_FALSE(downsampled(image, QSizeF(200, 142), InterpolationQuality::high)); // factor exactly 1
    // The larger of the two factors decides: the width needs 600 of 400 pixels, so nothing is
    // reduced although the height would need only 20 of 284.
    EXPECT_FALSE(downsampled(image, QSizeF(300, 10), InterpolationQuality::high));
    // 100 points at two pixels each need 200 of 400 pixels, a factor of 0.5 on both sides.
    const auto small = downsampled(image, QSizeF(100, 71), InterpolationQuality::high);
    ASSERT_TRUE(small);
    EXPECT_EQ(small->size(), QSize(200, 142));
    EXPECT_FALSE(downsampled(QImage(), QSizeF(1, 1), InterpolationQuality::high));
    // At one pixel per point the same points are covered by half the pixels.
    const auto single = downsampled(image, QSizeF(100, 71), InterpolationQuality::high, 1);
    ASSERT_TRUE(single);
    EXPECT_EQ(single->size(), QSize(100, 71));
    // 200 points at 2.5 pixels each need 500 pixels, more than the 400 there are.
    EXPECT_FALSE(downsampled(image, QSizeF(200, 142), InterpolationQuality::high, 2.5)) << "a 2.5x display needs every pixel";
}

TEST(ImageExtensions, Rotated90MovesTheTopEdge)
{
    // 3 x 2, a distinct colour per pixel.
    QImage image(3, 2, QImage::Format_RGB32);
    // Steps of 80 keep the six colours apart (red 0, 80, 160 and green 0, 80), and unequal sides
    // make a missing swap of width and height visible.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            image.setPixel(x, y, qRgb(x * 80, y * 80, 7));

    const auto clockwise = rotated90(image, true);
    ASSERT_TRUE(clockwise);
    EXPECT_EQ(clockwise->size(), QSize(2, 3));
    // A clockwise turn takes (x, y) to (1 - y, x) here, so (0, 0) goes to (1, 0) and (2, 0) to (1,
    // 2).
    EXPECT_EQ(clockwise->pixel(1, 0), image.pixel(0, 0)); // top-left to top-right
    EXPECT_EQ(clockwise->pixel(1, 2), image.pixel(2, 0)); // top-right to bottom-right

    const auto counter = rotated90(image, false);
    ASSERT_TRUE(counter);
    EXPECT_EQ(counter->size(), QSize(2, 3));
    // The counter-clockwise turn takes (x, y) to (y, 2 - x), so (0, 0) goes to (0, 2) and (2, 0)
    // to (0, 0).
    EXPECT_EQ(counter->pixel(0, 2), image.pixel(0, 0)); // top-left to bottom-left
    EXPECT_EQ(counter->pixel(0, 0), image.pixel(2, 0)); // top-right to top-left

    QImage turned = image;
    for (int i = 0; i < 4; ++i)
        turned = *rotated90(turned, true);
    // Image equality covers size and format as well as pixels, so a turn may not change the format
    // either.
    EXPECT_EQ(turned, image);

    EXPECT_FALSE(rotated90(QImage(), true));
}

TEST(ImageExtensions, EdgeDominantColor)
{
    // Paints a square with a border of the given width in one colour and the rest in another; the
    // inside may be the only visible part when the border is clear.
    auto framed = [](int frame, QRgb border, QRgb inside) {
        QImage image = filled(128, 128, border);
        for (int y = frame; y < 128 - frame; ++y)
            for (int x = frame; x < 128 - frame; ++x)
                image.setPixel(x, y, inside);
        return image;
    };
    // Left half blue, right half red, so both colours have the same number of pixels along the
    // edge and the tie rule decides.
    QImage halves = filled(128, 128, qRgb(255, 0, 0));
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 64; ++x)
            halves.setPixel(x, y, qRgb(0, 0, 255));
    // Two shades in one 15-bit bucket: the answer is their mean, not the bucket's centre.
    QImage shades = filled(128, 128, qRgb(10, 10, 10));
    for (int x = 0; x < 128; ++x)
        shades.setPixel(x, 0, qRgb(12, 12, 12));

    struct Case {
        const char* name;
        QImage image;
        int side;
        std::optional<QRgb> expected;
    };
    // With a band two pixels deep, a 1 px white frame still wins: the outer ring has 508 pixels
    // and the red ring inside it 500. A clear border of 4 px fills the whole band, so blue has to
    // be found farther in. In the tie blue has the smaller key if red takes the high five bits, 31
    // against 31 << 10. The shades 10 and 12 share a bucket because both give 1 when shifted right
    // by three.
    const Case cases[] = {
        {"2 px white frame, red inside", framed(2, qRgb(255, 255, 255), qRgb(255, 0, 0)), 128, qRgb(255, 255, 255)},
        {"1 px white frame, red inside", framed(1, qRgb(255, 255, 255), qRgb(255, 0, 0)), 128, qRgb(255, 255, 255)},
        {"transparent border, blue inside", framed(4, 0, qRgb(0, 0, 255)), 128, qRgb(0, 0, 255)},
        {"fully transparent", filled(50, 50, 0), 128, std::nullopt},
        {"as much red as blue: smaller key", halves, 128, qRgb(0, 0, 255)},
        {"bucket mean", shades, 128, qRgb(10, 10, 10)},
        {"sampled down from 256", framed(4, qRgb(0, 255, 0), qRgb(255, 0, 0)).scaled(256, 256), 128, qRgb(0, 255, 0)},
        {"zero side", framed(2, qRgb(255, 255, 255), 0xff000000), 0, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto color = edgeDominantColor(c.image, c.side);
        ASSERT_EQ(color.has_value(), c.expected.has_value()) << c.name;
        if (color) {
            EXPECT_EQ(color->rgba(), *c.expected) << c.name;
            EXPECT_EQ(color->alpha(), 255) << c.name;
        }
    }
    // The band (t = 2) holds 1008 pixels: the 128 of the top row at 12, the rest at 10.
    const auto mean = edgeDominantColor(shades, 128);
    ASSERT_TRUE(mean);
    // The mean is 10336 / 1008 = 10.25. Rounded to 8 bits it would be 10, which is off by about
    // 0.001 here, so the tolerance demands that the fraction is kept.
    EXPECT_NEAR(mean->redF(), (128.0 * 12 + 880.0 * 10) / 1008.0 / 255.0, 1e-4);
}

TEST(ImageExtensions, CompositedFlattensOntoTheColor)
{
    QImage image = filled(4, 4, 0);
    image.setPixel(1, 1, qRgba(255, 0, 0, 255));
    // Half-clear red on white: red stays at 128 + 127 = 255, while green and blue get only the
    // white's share, 255 - 128 = 127. The tolerance of 2 below allows for rounding in the blend.
    image.setPixel(2, 2, qRgba(255, 0, 0, 128));
    const auto flat = composited(image, Qt::white);
    ASSERT_TRUE(flat);
    EXPECT_FALSE(flat->hasAlphaChannel());
    EXPECT_EQ(flat->size(), image.size());
    EXPECT_EQ(flat->pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(flat->pixel(1, 1), qRgb(255, 0, 0));
    const QRgb half = flat->pixel(2, 2);
    EXPECT_EQ(qRed(half), 255);
    EXPECT_NEAR(qGreen(half), 127, 2);
    EXPECT_FALSE(composited(QImage(), Qt::white));
}
