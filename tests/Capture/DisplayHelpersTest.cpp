#include "Capture/DisplayHelpers.h"

#include "Platform/Fake/FakeWindowServer.h"
#include "Platform/Services.h"

#include <QWidget>

#include <gtest/gtest.h>

using Platform::Point;
using Platform::Rect;

namespace {

class DisplayHelpersTest : public testing::Test {
protected:
    void SetUp() override
    {
        // A primary display with a bottom panel, a second one above it, a third off to the right
        // leaving a gap.
        server().addDisplay({1, {}, Rect(0, 0, 1440, 900), Rect(0, 0, 1440, 875), {}, 1, true});
        server().addDisplay({2, {}, Rect(0, 900, 1440, 900), {}, {}, 1, false});
        server().addDisplay({3, {}, Rect(1600, 0, 800, 600), {}, {}, 1, false});
    }
    static Platform::Fake::FakeWindowServer& server()
    {
        return Platform::services().get<Platform::Fake::FakeWindowServer>();
    }
};

} // namespace

TEST_F(DisplayHelpersTest, FindsTheDisplayUnderThePointer)
{
    const struct {
        Point pointer;
        Platform::DisplayId expected;
    } cases[] = {
        {Point(10, 10), 1},
        {Point(1700, 100), 3},
        {Point(10, 900), 1},  // the shared edge belongs to the lower display's top
        {Point(10, 901), 2},
        {Point(1500, 100), 1}, // in the gap: the primary display
    };
    for (const auto& c : cases) {
        server().setPointer(std::nullopt, c.pointer);
        const auto display = DisplayHelpers::screenUnderMouse();
        ASSERT_TRUE(display);
        EXPECT_EQ(display->id, c.expected) << c.pointer.x << "," << c.pointer.y;
    }
}

TEST_F(DisplayHelpersTest, FindsDisplaysById)
{
    ASSERT_TRUE(DisplayHelpers::screen(3));
    EXPECT_EQ(DisplayHelpers::screen(3)->frame, Rect(1600, 0, 800, 600));
    EXPECT_FALSE(DisplayHelpers::screen(0));
    EXPECT_FALSE(DisplayHelpers::screen(9));
    server().clearScene();
    EXPECT_FALSE(DisplayHelpers::screenUnderMouse());
}

TEST_F(DisplayHelpersTest, CentresAWindowInTheVisibleFrame)
{
    EXPECT_EQ(DisplayHelpers::centeredOrigin({400, 300}, Rect(0, 0, 1440, 875)), Point(520, 287.5));
    // Larger than the frame: it overhangs equally.
    EXPECT_EQ(DisplayHelpers::centeredOrigin({2000, 300}, Rect(0, 0, 1440, 875)), Point(-280, 287.5));

    QWidget window;
    window.resize(400, 300);
    server().setPointer(std::nullopt, Point(700, 1200));
    DisplayHelpers::centerOnActiveScreen(window);
    // Display 2 spans root rows -900 to 0; its centre row is -450.
    EXPECT_EQ(window.pos(), QPoint(520, -600));
}
