#include "Editor/ImageProcessor.h"

#include <QPainter>

#include <gtest/gtest.h>

TEST(ImageProcessor, BlurKeepsTheSizeAndHasNoDarkBorder)
{
    QImage image(64, 40, QImage::Format_RGB32);
    image.fill(QColor(200, 100, 50));
    QPainter(&image).fillRect(0, 0, 32, 40, QColor(0, 0, 0));
    const QImage blurred = ImageProcessor::gaussianBlur(image, 6);
    ASSERT_EQ(blurred.size(), image.size());
    // Flat areas keep their colour right to the edge: edges are extended, not faded.
    for (QPoint p : {QPoint(63, 0), QPoint(63, 39), QPoint(63, 20)}) {
        const QColor c = blurred.pixelColor(p);
        EXPECT_NEAR(c.red(), 200, 1);
        EXPECT_NEAR(c.green(), 100, 1);
        EXPECT_EQ(c.alpha(), 255);
    }
    // The step between the halves is smoothed.
    const QColor middle = blurred.pixelColor(32, 20);
    EXPECT_GT(middle.red(), 60);
    EXPECT_LT(middle.red(), 140);
    EXPECT_LT(blurred.pixelColor(26, 20).red(), middle.red());
    EXPECT_TRUE(ImageProcessor::gaussianBlur(QImage(), 4).isNull());
}

TEST(ImageProcessor, PixelateGridIsCentredAndCoversTheEdges)
{
    // A gradient, so every block's average differs from the pixels it replaces.
    QImage image(50, 30, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixelColor(x, y, QColor(x * 5, y * 8, 100));
    const QImage out = ImageProcessor::pixelate(image, 12);
    ASSERT_EQ(out.size(), image.size());

    // Grid lines at the centre (25, 15) and every 12 pixels: x cuts 1, 13, 25, 37, 49.
    for (int cut : {1, 13, 25, 37, 49}) {
        EXPECT_EQ(out.pixel(cut - 1, 10) == out.pixel(cut, 10), false) << cut;
    }
    EXPECT_EQ(out.pixel(13, 10), out.pixel(24, 10));
    EXPECT_EQ(out.pixel(25, 3), out.pixel(25, 14)); // y cuts 3, 15, 27
    EXPECT_NE(out.pixel(25, 14), out.pixel(25, 15));

    // Edge blocks are pixelated too: the one-pixel strips hold their own average, not the input.
    EXPECT_EQ(out.pixel(0, 10), out.pixel(0, 12));
    EXPECT_EQ(out.pixelColor(49, 5), out.pixelColor(49, 14));
    EXPECT_NE(out.pixelColor(0, 5), image.pixelColor(0, 5));
    EXPECT_NE(out.pixelColor(5, 29), image.pixelColor(5, 29));
    // A block's colour is the average of its pixels.
    EXPECT_NEAR(out.pixelColor(20, 10).red(), (13 + 24) * 5 / 2, 1);
}
