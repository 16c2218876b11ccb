#include "QuickAccess/Toasts/ToastController.h"

#include <gtest/gtest.h>

namespace {

struct PlacementCase {
    const char* name;
    std::vector<ToastScreen> screens; // root coordinates, the primary first
    std::size_t target;
    QRectF panel; // root coordinates
    double topInset;
    double trailingInset;
    double travel;
};

class ToastPlacementTest : public testing::TestWithParam<PlacementCase> {};

TEST_P(ToastPlacementTest, PanelLandsInTheTopRightCornerOfTheVisibleFrame)
{
    const PlacementCase& c = GetParam();
    const Platform::ScreenSpace space(c.screens.front().frame);
    const ToastController::RootPlacement p = ToastController::placement(c.screens[c.target], space);
    EXPECT_EQ(p.panelFrame, c.panel);
    EXPECT_DOUBLE_EQ(p.place.topInset, c.topInset);
    EXPECT_DOUBLE_EQ(p.place.trailingInset, c.trailingInset);
    EXPECT_DOUBLE_EQ(p.place.travel, c.travel);

    // The card at rest, and its left edge on the screen's right edge at the start of the slide.
    const QRectF card(p.panelFrame.right() - c.trailingInset - 400, p.panelFrame.top() + c.topInset, 400, 76);
    const ToastScreen& screen = c.screens[c.target];
    EXPECT_DOUBLE_EQ(card.right(), screen.visibleFrame.right() - 12);
    EXPECT_DOUBLE_EQ(card.top(), screen.visibleFrame.top() + 12);
    EXPECT_DOUBLE_EQ(card.left() + c.travel, screen.frame.right());
}

const QRectF laptop(0, 0, 1440, 900);

INSTANTIATE_TEST_SUITE_P(
    Layouts, ToastPlacementTest,
    testing::Values(
        // A 24-point bar at the top and a dock at the bottom.
        PlacementCase{"barOnTop", {{1, laptop, QRectF(0, 24, 1440, 806)}}, 0, QRectF(998, 6, 442, 136), 30, 12, 412},
        // A 64-point dock on the right: the full shadow room fits on that side.
        PlacementCase{"dockOnRight", {{1, laptop, QRectF(0, 24, 1376, 876)}}, 0, QRectF(934, 6, 460, 136), 30, 30, 476},
        // A 10-point dock on the right: 12 plus its width.
        PlacementCase{"narrowDockOnRight", {{1, laptop, QRectF(0, 24, 1430, 876)}}, 0, QRectF(988, 6, 452, 136), 30, 22,
                      422},
        // No bar: the visible frame reaches the top edge.
        PlacementCase{"noBar", {{1, laptop, QRectF(0, 0, 1440, 900)}}, 0, QRectF(998, 0, 442, 118), 12, 12, 412},
        // A 10-point strip above the visible frame.
        PlacementCase{"thinStrip", {{1, laptop, QRectF(0, 10, 1440, 890)}}, 0, QRectF(998, 0, 442, 128), 22, 12, 412},
        // A secondary screen to the right: only its own frames count.
        PlacementCase{"secondary",
                      {{1, laptop, QRectF(0, 24, 1440, 876)}, {2, QRectF(1440, 0, 1920, 1080), QRectF(1440, 0, 1920, 1040)}},
                      1, QRectF(2918, 0, 442, 118), 12, 12, 412},
        // A secondary screen above and left of the primary, with its own bar.
        PlacementCase{"secondaryAboveLeft",
                      {{1, laptop, QRectF(0, 24, 1440, 876)}, {2, QRectF(-1280, -1024, 1280, 1024), QRectF(-1280, -1000, 1280, 1000)}},
                      1, QRectF(-442, -1018, 442, 136), 30, 12, 412}),
    [](const testing::TestParamInfo<PlacementCase>& info) { return std::string(info.param.name); });

} // namespace
