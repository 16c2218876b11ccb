/*
 * Draws small pointer images into plain grabs and looks at single pixels to check position, scale,
 * clipping and format. Display frames and pointer locations are in points with y growing upwards,
 * while grab pixels count down from the top left, so expected rows are measured from the top of
 * the frame. Most tests pass the pointer and its location directly; the arrow test sets them on
 * the fake window server, which drawPointer reads when they are left out.
 */
#include "Capture/CursorCompositor.h"

#include "Platform/Fake/FakeWindowServer.h"
#include "Platform/Services.h"

#include <gtest/gtest.h>

using Platform::DisplayInfo;
using Platform::Point;
using Platform::PointerImage;
using Platform::Rect;

namespace {

DisplayInfo display(Rect frame)
{
    DisplayInfo d;
    d.id = 1;
    d.frame = frame;
    d.primary = true;
    return d;
}

QImage solid(int w, int h, QColor c)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(c);
    return image;
}

// A transparent 5 × 5 pointer with one red pixel at its hot spot.
PointerImage markedPointer(int hotX, int hotY)
{
    QImage image(5, 5, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // The only coloured pixel is the hot spot, so finding it in the result shows where the hot
    // spot landed, whatever its offset in the image.
    image.setPixel(hotX, hotY, QColor(Qt::red).rgba());
    return {image, Point(hotX, hotY), 1};
}

// Gives the first exact red match, row by row, or (-1, -1) when there is none. An exact match
// works because the callers draw at one pixel per point, without blending.
QPoint redPixel(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == QColor(Qt::red).rgba())
                return {x, y};
    return {-1, -1};
}

} // namespace

TEST(CursorCompositor, PutsTheHotSpotOnThePointerLocation)
{
    // Column = location x - frame x, row = frame top - location y. The first case gives 40 - 0 =
    // 40 and 50 - 30 = 20. In the last, the frame's top is -50 + 50 = 0, so 110 - 100 = 10 and 0 -
    // (-20) = 20. The hot spot varies but must not move the result.
    const struct {
        Rect frame;
        Point location;
        int hotX, hotY;
        QPoint expected; // grab pixel, top-left origin
    } cases[] = {
        {Rect(0, 0, 100, 50), Point(40, 30), 2, 3, {40, 20}},
        {Rect(0, 0, 100, 50), Point(40, 30), 0, 0, {40, 20}},
        {Rect(100, -50, 100, 50), Point(110, -20), 4, 1, {10, 20}},
    };
    for (const auto& c : cases) {
        QImage out = solid(100, 50, Qt::black);
        ASSERT_TRUE(CursorCompositor::drawPointer(out, display(c.frame), markedPointer(c.hotX, c.hotY), c.location));
        EXPECT_EQ(redPixel(out), c.expected) << c.hotX << "," << c.hotY;
    }
}

TEST(CursorCompositor, ScalesThePointerByGrabPixelsPerPoint)
{
    QImage blue(4, 4, QImage::Format_ARGB32_Premultiplied);
    blue.fill(Qt::blue);
    const PointerImage pointer{blue, Point(0, 0), 1};
    // A grab of 200 × 100 pixels of a 100 × 50 point display: k = 2.
    QImage out = solid(200, 100, Qt::black);
    ASSERT_TRUE(CursorCompositor::drawPointer(out, display(Rect(0, 0, 100, 50)), pointer, Point(50, 25)));
    ASSERT_EQ(out.size(), QSize(200, 100));
    // Hot spot (0, 0) at pixel (100, 50); 4 points are 8 pixels.
    EXPECT_EQ(out.pixel(100, 50), QColor(Qt::blue).rgba());
    // The square covers columns 100 to 107 and rows 50 to 57. The pixels just beyond it must stay
    // pure black, so scaling may not blur over the edge.
    EXPECT_EQ(out.pixel(107, 57), QColor(Qt::blue).rgba());
    EXPECT_EQ(out.pixel(108, 57), QColor(Qt::black).rgba());
    EXPECT_EQ(out.pixel(107, 58), QColor(Qt::black).rgba());
    EXPECT_EQ(out.pixel(99, 49), QColor(Qt::black).rgba());
}

TEST(CursorCompositor, PointerOnAnotherDisplayLeavesTheGrabAsItWas)
{
    const QImage grab = solid(100, 50, Qt::darkGreen);
    QImage out = grab;
    // x = 150 lies beyond the 100 point wide frame. Having nothing to draw still counts as
    // success, unlike a missing pointer image.
    ASSERT_TRUE(CursorCompositor::drawPointer(out, display(Rect(0, 0, 100, 50)), markedPointer(0, 0), Point(150, 25)));
    EXPECT_EQ(out, grab);
}

TEST(CursorCompositor, CutsOffAPointerAtTheDisplayEdge)
{
    QImage blue(5, 5, QImage::Format_ARGB32_Premultiplied);
    blue.fill(Qt::blue);
    QImage out = solid(100, 50, Qt::black);
    // The pointer starts at pixel (98, 20) and would reach column 102; only columns 98 and 99 fit,
    // with all five rows 20 to 24.
    ASSERT_TRUE(CursorCompositor::drawPointer(out, display(Rect(0, 0, 100, 50)), {blue, Point(0, 0), 1}, Point(98, 30)));
    EXPECT_EQ(out.size(), QSize(100, 50));
    EXPECT_EQ(out.pixel(98, 20), QColor(Qt::blue).rgba());
    EXPECT_EQ(out.pixel(99, 24), QColor(Qt::blue).rgba());
    EXPECT_EQ(out.pixel(97, 20), QColor(Qt::black).rgba());
}

TEST(CursorCompositor, FailsWithoutPointerImageOrDisplayHeight)
{
    const QImage original = solid(100, 50, Qt::black);
    // The copy shares its pixel data with original, and QImage gives a new cache key on detaching,
    // so equal keys below rule out even an unneeded copy.
    QImage grab = original;
    EXPECT_FALSE(CursorCompositor::drawPointer(grab, display(Rect(0, 0, 100, 0)), markedPointer(0, 0), Point(1, 1)));
    EXPECT_FALSE(CursorCompositor::drawPointer(grab, display(Rect(0, 0, 100, 50)), PointerImage{}, Point(1, 1)));
    EXPECT_EQ(grab.cacheKey(), original.cacheKey()); // untouched, not even detached
}

TEST(CursorCompositor, DrawsTheArrowWhenTheServerReportsNoPointer)
{
    auto& server = Platform::services().get<Platform::Fake::FakeWindowServer>();
    // No image but a known location: the built-in arrow stands in. Its tip is at row 50 - 30 = 20.
    server.setPointer(std::nullopt, Point(20, 30));
    QImage grab = solid(100, 50, Qt::darkGreen);
    ASSERT_TRUE(CursorCompositor::drawPointer(grab, display(Rect(0, 0, 100, 50))));
    // The arrow's body lies just below and right of its tip at (20, 20).
    EXPECT_EQ(grab.pixel(21, 26), QColor(Qt::black).rgba());
    // Far from the arrow, so the grab's own colour must remain.
    EXPECT_EQ(grab.pixel(60, 40), QColor(Qt::darkGreen).rgba());

    // The reverse case has an image but no location. There is no place to draw it, so the call
    // fails.
    server.setPointer(markedPointer(1, 1), std::nullopt);
    EXPECT_FALSE(CursorCompositor::drawPointer(grab, display(Rect(0, 0, 100, 50))));
}

TEST(CursorCompositor, DrawsIntoTheGrabInItsOwnFormat)
{
    // An opaque grab stays opaque (and is written as an RGB file); an alpha one keeps its alpha;
    // a format the painter cannot draw into is converted once.
    const struct {
        QImage::Format grab;
        QImage::Format result;
    } cases[] = {
        {QImage::Format_RGB32, QImage::Format_RGB32},
        {QImage::Format_ARGB32_Premultiplied, QImage::Format_ARGB32_Premultiplied},
        {QImage::Format_Grayscale8, QImage::Format_RGB32},
    };
    for (const auto& c : cases) {
        QImage grab = solid(100, 50, Qt::black).convertToFormat(c.grab);
        // constBits never detaches, so the address can be compared later; bits() could itself move
        // the pixels to a new buffer.
        const uchar* pixels = grab.constBits();
        ASSERT_TRUE(CursorCompositor::drawPointer(grab, display(Rect(0, 0, 100, 50)), markedPointer(2, 2), Point(40, 30)));
        EXPECT_EQ(grab.format(), c.result) << c.grab;
        // The red must survive for the greyscale grab too, which holds only if the conversion
        // comes before the drawing.
        EXPECT_EQ(redPixel(grab.convertToFormat(QImage::Format_RGB32)), QPoint(40, 20)) << c.grab;
        if (c.grab == c.result) {
            // The same address means the pixels were neither copied nor reallocated, which matters
            // for large grabs.
            EXPECT_EQ(grab.constBits(), pixels) << "drawn in place, format " << c.grab;
        }
    }
}
