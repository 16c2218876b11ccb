#include "Editor/Window/EditorLayout.h"

#include <gtest/gtest.h>

namespace {

using Platform::Size;

struct Case {
    const char* name;
    Size pixels;
    double scale;
    Size visible;
    Size display;
    Size content;
    Size minimum;
};

void expectNear(Size actual, Size expected, const char* what)
{
    EXPECT_NEAR(actual.width, expected.width, 0.01) << what;
    EXPECT_NEAR(actual.height, expected.height, 0.01) << what;
}

} // namespace

TEST(EditorLayoutTest, DisplayAndWindowSizes)
{
    const Size screen{1440, 900};
    const Case cases[] = {
        // A small image grows threefold at most, into a window of the least width.
        {"small", {100, 100}, 1, screen, {300, 300}, {1000, 456}, {1000, 200}},
        // A full Retina screen shrinks to the room.
        {"retina screen", {2880, 1800}, 2, screen, {1046.4, 654}, {1094.4, 810}, {1000, 200}},
        // Portrait: the height decides.
        {"portrait", {1000, 2000}, 1, {1440, 875}, {210.75, 421.5}, {1000, 577.5}, {1000, 200}},
        // Very wide: the width decides and the height follows the width; a low image keeps
        // 84 points below it for the hint cards.
        {"very wide", {3000, 300}, 1, screen, {822.91, 82.29}, {1000, 483.84}, {1000, 200}},
        // Moderately wide: shown as captured.
        {"moderate", {1200, 600}, 1, screen, {1200, 600}, {1248, 756}, {1000, 200}},
        // A screen narrower than 1111 points: nine tenths of it, also as the minimum.
        {"narrow screen", {1200, 600}, 1, {1000, 800}, {852, 426}, {900, 582}, {900, 200}},
        // Low images on small screens keep the 84-point reserve in both other branches.
        {"low, moderate", {400, 100}, 1, {700, 400}, {582, 145.5}, {630, 337.5}, {630, 200}},
        {"low, portrait", {100, 100}, 1, {300, 350}, {81, 81}, {270, 273}, {270, 200}},
        // Scales under 1 count as 1; an empty image counts as one pixel.
        {"scale below one", {1200, 600}, 0.5, screen, {1200, 600}, {1248, 756}, {1000, 200}},
        {"empty", {0, 0}, 1, screen, {3, 3}, {1000, 200}, {1000, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const EditorLayout::WindowSizes sizes = EditorLayout::windowSizes(c.pixels, c.scale, c.visible);
        expectNear(sizes.display, c.display, "display");
        expectNear(sizes.content, c.content, "content");
        expectNear(sizes.minimumContent, c.minimum, "minimum");
    }
}

TEST(EditorLayoutTest, FirstDisplaySizeGrowsSmallImagesWithinTheRoom)
{
    // 640 wide at most threefold, never beyond the room, never shrinking what is big enough.
    expectNear(EditorLayout::displaySize({320, 100}, 1, {1440, 900}), {960, 300}, "threefold at most");
    expectNear(EditorLayout::displaySize({800, 500}, 1, {1440, 900}), {800, 500}, "big enough");
    expectNear(EditorLayout::displaySize({200, 150}, 1, {400, 400}), {272, 204}, "the room stops it");
}
