#include "Capture/Selection/SelectionCursor.h"

#include <gtest/gtest.h>

namespace {

int alphaAt(const QImage& image, int x, int y) { return qAlpha(image.pixel(x, y)); }

// Opaque enough to be an ink arm: the arms are ink at 0.72 over a white halo.
bool isInk(const QImage& image, int x, int y)
{
    const QColor c = image.pixelColor(x, y);
    return c.alpha() > 200 && c.red() < 100;
}

} // namespace

TEST(SelectionCursor, CrosshairHotSpotIsTheClearCentreOfTheRing)
{
    const QCursor cursor = SelectionCursor::crosshair();
    EXPECT_EQ(cursor.hotSpot(), QPoint(15, 15));
    const QImage image = SelectionCursor::image();
    ASSERT_EQ(image.size(), QSize(32, 32));
    // The pixel under the hot spot holds only the ring's faint fill.
    EXPECT_LT(alphaAt(image, 15, 15), 60);
    EXPECT_GT(alphaAt(image, 15, 15), 0);
    // The arms start half a point away on every side.
    EXPECT_TRUE(isInk(image, 15, 13)) << "up";
    EXPECT_TRUE(isInk(image, 15, 17)) << "down";
    EXPECT_TRUE(isInk(image, 13, 15)) << "left";
    EXPECT_TRUE(isInk(image, 17, 15)) << "right";
    EXPECT_TRUE(isInk(image, 15, 4)) << "up arm's far end";
    EXPECT_FALSE(isInk(image, 15, 3)) << "beyond the up arm";
    // Corners stay clear.
    EXPECT_EQ(alphaAt(image, 0, 0), 0);
    EXPECT_EQ(alphaAt(image, 31, 31), 0);
}

TEST(SelectionCursor, CrosshairAtTwiceTheRatioHasTwoPixelArms)
{
    const QImage image = SelectionCursor::image(2);
    ASSERT_EQ(image.size(), QSize(64, 64));
    EXPECT_EQ(image.devicePixelRatio(), 2);
    // The up arm spans x 15 to 16 points: pixels 30 and 31, not 29 or 32.
    const int y = 12;
    EXPECT_TRUE(isInk(image, 30, y));
    EXPECT_TRUE(isInk(image, 31, y));
    EXPECT_FALSE(isInk(image, 29, y));
    EXPECT_FALSE(isInk(image, 32, y));
    // The centre square, pixels 30 to 31, is clear of arms.
    for (int py = 30; py <= 31; ++py)
        for (int px = 30; px <= 31; ++px)
            EXPECT_LT(alphaAt(image, px, py), 60) << px << "," << py;
}

TEST(SelectionCursor, CameraIsCentredInkWithAWhiteOutline)
{
    EXPECT_EQ(SelectionCursor::camera().hotSpot(), QPoint(16, 16));
    const QImage image = SelectionCursor::cameraImage();
    ASSERT_EQ(image.size(), QSize(32, 32));
    int minX = 32, maxX = -1, minY = 32, maxY = -1;
    bool white = false, ink = false;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() == 0)
                continue;
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
            white = white || (c.alpha() > 200 && c.red() > 220);
            ink = ink || (c.alpha() > 250 && c.red() < 60);
        }
    }
    EXPECT_TRUE(white);
    EXPECT_TRUE(ink);
    EXPECT_LE(std::abs((minX + maxX) - 31), 1);
    EXPECT_LE(std::abs((minY + maxY) - 31), 1);
}

TEST(SelectionCursor, CursorsAreMadeOncePerRatio)
{
    EXPECT_EQ(SelectionCursor::crosshair(2).pixmap().cacheKey(), SelectionCursor::crosshair(2).pixmap().cacheKey());
    EXPECT_NE(SelectionCursor::crosshair(2).pixmap().cacheKey(), SelectionCursor::crosshair(1).pixmap().cacheKey());
    EXPECT_EQ(SelectionCursor::camera(2).pixmap().size(), QSize(64, 64));
}
