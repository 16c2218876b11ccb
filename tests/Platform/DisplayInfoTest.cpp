/*
 * Runs a table of pixel sizes and reported physical sizes through plausiblePhysicalSize, which
 * returns a believable size unchanged and an empty Size for anything else.
 */
#include "Platform/WindowServer.h"

#include <gtest/gtest.h>

namespace {

TEST(DisplayInfo, APhysicalSizeCountsOnlyWhenAScreenCouldHaveIt)
{
    using Platform::Size;
    struct Case {
        const char* what;
        QSize pixels;
        Size reported;
        Size kept;
    };
    // Sizes are in millimetres. 2560 pixels over 597 mm is about 109 per inch, while 1920 over 60
    // mm would be over 800.
    const Case cases[] = {
        {"a 27-inch panel", {2560, 1440}, {597, 336}, {597, 336}},
        {"a 14-inch laptop", {3024, 1964}, {302, 196}, {302, 196}},
        {"a virtual display says nothing", {1280, 800}, {0, 0}, {}},
        {"an aspect ratio, not a size", {1920, 1080}, {16, 9}, {}},
        {"centimetres read as millimetres", {1920, 1080}, {60, 34}, {}},
        {"over five metres", {1920, 1080}, {6000, 3400}, {}},
        {"one side unknown", {1920, 1080}, {531, 0}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Platform::DisplayInfo::plausiblePhysicalSize(c.pixels, c.reported), c.kept);
    }
}

} // namespace
