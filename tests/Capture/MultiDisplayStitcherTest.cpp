/*
 * Checks how an area that spans several displays is planned and then drawn into one image.
 * Planning takes global points with y up and gives an output scale, a pixel size and one piece per
 * display touched; rendering takes that plan with the same displays and their images in the same
 * order. Most tests use a scale-1 display beside a scale-2 one, so an area across x 100 covers
 * both. Solid colours show where the seam falls, and a per-pixel pattern shows any shift.
 */
#include "Capture/MultiDisplayStitcher.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using Platform::Rect;
using Geometry = MultiDisplayStitcher::ScreenGeometry;
using Piece = MultiDisplayStitcher::Piece;

namespace {

QImage solid(int w, int h, QColor c)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(c);
    return image;
}

// Every pixel different, so a shifted copy shows.
QImage pattern(int w, int h, int blue)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    // Up to 256 pixels a side no colour repeats, and the blue value tells one display's picture
    // from another's.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, blue));
    return image;
}

const Geometry left{Rect(0, 0, 100, 100), 1};
const Geometry rightRetina{Rect(100, 0, 100, 100), 2};

} // namespace

TEST(MultiDisplayStitcher, NoPlanForEmptyOrOffDisplayAreas)
{
    // NaN compares false with everything, so a check that only looks for sizes of zero or less
    // would let it through.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* what;
        Rect area;
    } cases[] = {
        {"zero width", Rect(50, 20, 0, 10)},
        {"zero height", Rect(50, 20, 10, 0)},
        {"not-a-number size", Rect(50, 20, nan, 10)},
        {"outside every display", Rect(300, 300, 10, 10)},
        {"touching the right edge only", Rect(200, 10, 10, 10)},
        {"touching the top edge only", Rect(10, 100, 10, 10)},
        {"null area", Rect::null()},
    };
    // Sharing an edge is not overlap: the area starting at x 200 meets the right display in a line
    // of no width.
    for (const auto& c : cases)
        EXPECT_FALSE(MultiDisplayStitcher::plan(c.area, {left, rightRetina}).has_value()) << c.what;
}

TEST(MultiDisplayStitcher, PlansPiecesAtTheSharpestScale)
{
    // The area is 100 x 50 points, half on each display. The sharper scale of 2 applies to the
    // whole output, hence 200 x 100 pixels.
    const auto plan = MultiDisplayStitcher::plan(Rect(50, 0, 100, 50), {left, rightRetina});
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->scale, 2);
    EXPECT_EQ(plan->pixelSize, Platform::Size(200, 100));
    ASSERT_EQ(plan->pieces.size(), 2);
    // Measured from the top of the area: the area's top (y 50) is 50 points below the displays' tops.
    EXPECT_EQ(plan->pieces[0], (Piece{0, Rect(50, 0, 50, 50), Rect(0, 0, 100, 100)}));
    // The two rectangles of a piece use different axes. The source is in points from the display's
    // lower left corner with y up, so its y is 0, while the destination is in output pixels from
    // the top left. The second piece starts 50 points into the area, at pixel 100.
    EXPECT_EQ(plan->pieces[1], (Piece{1, Rect(0, 0, 50, 50), Rect(100, 0, 100, 100)}));
}

TEST(MultiDisplayStitcher, DominantDisplayHoldsTheLargestPartEarlierOneOnTies)
{
    const struct {
        Rect area;
        int dominant;
    } cases[] = {
        {Rect(50, 0, 100, 50), 0}, // equal halves: the earlier display
        {Rect(80, 0, 100, 50), 1},
        {Rect(10, 0, 100, 50), 0},
    };
    for (const auto& c : cases) {
        const auto plan = MultiDisplayStitcher::plan(c.area, {left, rightRetina});
        ASSERT_TRUE(plan);
        EXPECT_EQ(plan->dominantScreenIndex(), c.dominant) << c.area.minX();
    }
    // A plan with no pieces still answers with index 0, so callers get a number and not an error.
    EXPECT_EQ(MultiDisplayStitcher::Plan{}.dominantScreenIndex(), 0);
}

TEST(MultiDisplayStitcher, RoundsTheOutputSizeHalvesAwayFromZero)
{
    const auto plan = MultiDisplayStitcher::plan(Rect(50, 0, 100.25, 10), {left, rightRetina});
    ASSERT_TRUE(plan);
    // The plan keeps the exact size, 100.25 x 2 = 200.5; rounding is left to the renderer, which
    // gives 201 where rounding to even would give 200.
    EXPECT_DOUBLE_EQ(plan->pixelSize.width, 200.5);
    const auto image = MultiDisplayStitcher::render(*plan, {left, rightRetina},
                                                    {solid(100, 100, Qt::red), solid(200, 200, Qt::blue)});
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width(), 201);
    EXPECT_EQ(image->height(), 20);
}

TEST(MultiDisplayStitcher, CopiesDisplaysAtThePlanScalePixelForPixel)
{
    // Both displays share the plan's scale, so nothing may be resampled and exact equality can be
    // asked for.
    const Geometry a{Rect(0, 0, 100, 100), 1};
    const Geometry b{Rect(100, 0, 100, 100), 1};
    const QImage imageA = pattern(100, 100, 10);
    const QImage imageB = pattern(100, 100, 200);
    // Area from x 60 to 140, from y 70 down to y 20 (top-left rows 30 to 80).
    const auto plan = MultiDisplayStitcher::plan(Rect(60, 20, 80, 50), {a, b});
    ASSERT_TRUE(plan);
    const auto out = MultiDisplayStitcher::render(*plan, {a, b}, {imageA, imageB});
    ASSERT_TRUE(out);
    ASSERT_EQ(out->size(), QSize(80, 50));
    for (int y = 0; y < 50; y += 7) {
        for (int x = 0; x < 80; x += 3) {
            // The left 40 columns come from the first display starting at its column 60, the rest
            // from the second starting at 0. Row 30 is the area's top: 100 - (20 + 50).
            const QRgb expected = x < 40 ? imageA.pixel(60 + x, 30 + y) : imageB.pixel(x - 40, 30 + y);
            ASSERT_EQ(out->pixel(x, y), expected) << x << "," << y;
        }
    }
}

TEST(MultiDisplayStitcher, EnlargesTheLowerScaleDisplay)
{
    const auto plan = MultiDisplayStitcher::plan(Rect(50, 0, 100, 50), {left, rightRetina});
    ASSERT_TRUE(plan);
    const auto out = MultiDisplayStitcher::render(*plan, {left, rightRetina},
                                                  {solid(100, 100, Qt::red), solid(200, 200, Qt::blue)});
    ASSERT_TRUE(out);
    ASSERT_EQ(out->size(), QSize(200, 100));
    // 50 points of the scale-1 display fill 100 output pixels.
    EXPECT_EQ(out->pixel(0, 0), QColor(Qt::red).rgba());
    // Columns 99 and 100 are neighbours on either side of the seam, so enlarging must not blend
    // one display into the other.
    EXPECT_EQ(out->pixel(99, 99), QColor(Qt::red).rgba());
    EXPECT_EQ(out->pixel(100, 0), QColor(Qt::blue).rgba());
    EXPECT_EQ(out->pixel(199, 99), QColor(Qt::blue).rgba());
}

TEST(MultiDisplayStitcher, LeavesWhatLiesOnNoDisplayTransparent)
{
    // The right display is 50 points lower: its top edge is at y 50.
    const Geometry tall{Rect(0, 0, 100, 100), 1};
    const Geometry low{Rect(100, 0, 100, 50), 1};
    const auto plan = MultiDisplayStitcher::plan(Rect(50, 0, 100, 100), {tall, low});
    ASSERT_TRUE(plan);
    ASSERT_EQ(plan->pieces.size(), 2);
    // The area's top is at y 100 and this display's at y 50, so at scale 1 the piece starts 50
    // pixels down.
    EXPECT_EQ(plan->pieces[1].destPixelRect, Rect(50, 50, 50, 50));
    const auto out = MultiDisplayStitcher::render(*plan, {tall, low},
                                                  {solid(100, 100, Qt::red), solid(100, 50, Qt::blue)});
    ASSERT_TRUE(out);
    // Column 75 is x 125, on the lower display's side. Rows 10 and 49 lie above its top and row 50
    // is its first, which fixes the border to the pixel.
    EXPECT_EQ(qAlpha(out->pixel(75, 10)), 0);
    EXPECT_EQ(qAlpha(out->pixel(75, 49)), 0);
    EXPECT_EQ(out->pixel(75, 50), QColor(Qt::blue).rgba());
    EXPECT_EQ(out->pixel(25, 10), QColor(Qt::red).rgba());
}

TEST(MultiDisplayStitcher, DisplayWithoutImageStaysTransparent)
{
    const auto plan = MultiDisplayStitcher::plan(Rect(50, 0, 100, 50), {left, rightRetina});
    ASSERT_TRUE(plan);
    // Images are matched to displays by position, so a display with no picture needs a placeholder
    // to keep the later ones in their places.
    const auto out = MultiDisplayStitcher::render(*plan, {left, rightRetina},
                                                  {MultiDisplayStitcher::placeholderImage(), solid(200, 200, Qt::blue)});
    ASSERT_TRUE(out);
    EXPECT_EQ(qAlpha(out->pixel(50, 50)), 0);
    EXPECT_EQ(out->pixel(150, 50), QColor(Qt::blue).rgba());
    // Fewer images than displays: the missing one is skipped, the others drawn.
    const auto partial = MultiDisplayStitcher::render(*plan, {left, rightRetina}, {solid(100, 100, Qt::red)});
    ASSERT_TRUE(partial);
    EXPECT_EQ(partial->pixel(50, 50), QColor(Qt::red).rgba());
    EXPECT_EQ(qAlpha(partial->pixel(150, 50)), 0);
}

TEST(MultiDisplayStitcher, StretchesAnImageSmallerThanItsDisplay)
{
    const Geometry screen{Rect(0, 0, 100, 100), 1};
    // Half as wide as its display but of full height, so the two axes need separate factors.
    QImage half(50, 100, QImage::Format_ARGB32_Premultiplied);
    half.fill(Qt::red);
    for (int y = 0; y < 100; ++y)
        for (int x = 25; x < 50; ++x)
            half.setPixel(x, y, QColor(Qt::blue).rgba());
    const auto plan = MultiDisplayStitcher::plan(Rect(0, 0, 100, 100), {screen});
    ASSERT_TRUE(plan);
    const auto out = MultiDisplayStitcher::render(*plan, {screen}, {half});
    ASSERT_TRUE(out);
    ASSERT_EQ(out->size(), QSize(100, 100));
    EXPECT_EQ(out->pixel(10, 50), QColor(Qt::red).rgba());
    // Output column 40 reads source column 20, still red, and column 60 reads 30, which is blue.
    // Copied without stretching, column 40 would be blue.
    EXPECT_EQ(out->pixel(40, 50), QColor(Qt::red).rgba());
    EXPECT_EQ(out->pixel(60, 50), QColor(Qt::blue).rgba());
    EXPECT_EQ(out->pixel(99, 50), QColor(Qt::blue).rgba());
}
