/*
 * Pins the pure arithmetic behind a selection with plain rects and no window or server. It covers
 * the rounding of an area to device pixels, the choice of the screens an area overlaps, and the
 * height taken from a list of displays.
 */
#include "Capture/Selection/SelectionGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using Platform::Rect;

namespace {

struct SnapCase {
    const char* name;
    Rect input;
    double scale;
    Rect expected;
};

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

} // namespace

TEST(SelectionGeometry, SnapsToWholeDevicePixels)
{
    // The expected sizes come from rounding both edges, not the size itself. In the first case y
    // runs from 20.7 to 70.8; doubled, that is 41.4 and 141.6, which round to 41 and 142, so the
    // height is 101 pixels or 50.5 points. Rounding 50.1 alone would give 50.
    const SnapCase cases[] = {
        {"example at scale 2", {10.2, 20.7, 100.4, 50.1}, 2, {10.0, 20.5, 100.5, 50.5}},
        {"halves go away from zero", {0.25, -0.25, 1, 1}, 2, {0.5, -0.5, 1, 1.5}},
        {"negative origin", {-10.3, -20.6, 5, 5}, 1, {-10, -21, 5, 5}},
        {"tiny area keeps one pixel", {3.1, 3.1, 0.1, 0.1}, 2, {3.0, 3.0, 0.5, 0.5}},
        {"scale 1 rounds to whole points", {1.4, 1.6, 2.2, 2.2}, 1, {1, 2, 3, 2}},
        {"already snapped stays", {640, 0, 100, 50}, 2, {640, 0, 100, 50}},
        {"zero width comes back unchanged", {1.3, 1.3, 0, 5}, 2, {1.3, 1.3, 0, 5}},
        {"zero scale comes back unchanged", {1.3, 1.3, 5, 5}, 0, {1.3, 1.3, 5, 5}},
        {"negative scale comes back unchanged", {1.3, 1.3, 5, 5}, -2, {1.3, 1.3, 5, 5}},
        {"NaN scale comes back unchanged", {1.3, 1.3, 5, 5}, kNaN, {1.3, 1.3, 5, 5}},
    };
    for (const SnapCase& c : cases) {
        const Rect r = SelectionGeometry::snapped(c.input, c.scale);
        EXPECT_DOUBLE_EQ(r.origin.x, c.expected.origin.x) << c.name;
        EXPECT_DOUBLE_EQ(r.origin.y, c.expected.origin.y) << c.name;
        EXPECT_DOUBLE_EQ(r.size.width, c.expected.size.width) << c.name;
        EXPECT_DOUBLE_EQ(r.size.height, c.expected.size.height) << c.name;
    }
}

TEST(SelectionGeometry, SnappedTinyAreaIsAtLeastOnePixel)
{
    // Both edges, 14.8 and 15 in pixels, round to 15, so the width would be zero without the
    // minimum of one pixel, 1 / 2 = 0.5 points.
    const Rect r = SelectionGeometry::snapped(Rect(7.4, 7.4, 0.1, 0.1), 2);
    EXPECT_GE(r.width(), 0.5);
    EXPECT_GE(r.height(), 0.5);
    // A NaN size would otherwise slip through as NaN.
    const Rect nan = SelectionGeometry::snapped(Rect(kNaN, 0, 5, 5), 2);
    EXPECT_DOUBLE_EQ(nan.width(), 0.5);
}

TEST(SelectionGeometry, TouchedScreensNeedAnOverlapWithArea)
{
    // The third screen covers x from -800 to 0 and y from 900 to 1500, so it meets the first only
    // at the corner (0, 900).
    const QList<Rect> screens{{0, 0, 1440, 900}, {1440, 0, 1920, 1080}, {-800, 900, 800, 600}};
    struct Case {
        const char* name;
        Rect area;
        QList<int> expected;
    };
    const Case cases[] = {
        {"inside the first", {10, 10, 100, 100}, {0}},
        {"across the first two", {1400, 100, 100, 100}, {0, 1}},
        {"sharing only an edge", {1340, 100, 100, 100}, {0}},
        {"sharing only a corner", {-100, 800, 100, 100}, {}},
        {"inside one, on the edge of another", {-100, 850, 150, 50}, {0}},
        {"over all three", {-100, 500, 1600, 500}, {0, 1, 2}},
        {"outside every screen", {5000, 5000, 10, 10}, {}},
        {"empty area", {10, 10, 0, 10}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SelectionGeometry::touchedIndices(c.area, screens), c.expected) << c.name;
}

TEST(SelectionGeometry, PrimaryHeightComesFromTheDisplayAtTheOrigin)
{
    // The test leaves the primary flag alone, so the frame decides: the display at (0, 0) wins
    // although it is listed second. A lone display elsewhere gives its own height.
    Platform::DisplayInfo left;
    left.frame = Rect(-1920, 0, 1920, 1200);
    Platform::DisplayInfo primary;
    primary.frame = Rect(0, 0, 1440, 900);
    EXPECT_EQ(SelectionGeometry::primaryHeight({left, primary}), 900);
    EXPECT_EQ(SelectionGeometry::primaryHeight({left}), 1200);
    EXPECT_EQ(SelectionGeometry::primaryHeight({}), 0);
}
