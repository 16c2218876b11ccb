#include "QuickAccess/Peek/PeekLayout.h"
#include "QuickAccess/Peek/PeekScrim.h"

#include <gtest/gtest.h>

namespace {

struct LayoutCase {
    const char* name;
    QRectF safe;
    QRectF avoid;
    QSizeF natural;
    double chrome;
    QPointF center;
    QSizeF size;
};

const QSizeF screen(1440, 900);

class PeekLayoutTest : public testing::TestWithParam<LayoutCase> {};

TEST_P(PeekLayoutTest, PlacesTheImage)
{
    const LayoutCase& c = GetParam();
    const PeekLayout layout(screen, c.safe, c.avoid, c.natural, c.chrome);
    EXPECT_NEAR(layout.center.x(), c.center.x(), 1e-6);
    EXPECT_NEAR(layout.center.y(), c.center.y(), 1e-6);
    EXPECT_NEAR(layout.size.width(), c.size.width(), 1e-6);
    EXPECT_NEAR(layout.size.height(), c.size.height(), 1e-6);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PeekLayoutTest,
    testing::Values(
        // A panel wholly under the visible area: centred, within 80 % of the screen.
        LayoutCase{"clearPanel", {0, 0, 1440, 850}, {100, 870, 200, 30}, {400, 300}, 0, {720, 425}, {960, 720}},
        // ... and a small image is enlarged three times, no more.
        LayoutCase{"smallImage", {0, 0, 1440, 850}, {100, 870, 200, 30}, {100, 100}, 0, {720, 425}, {300, 300}},
        // The chrome comes off the height only.
        LayoutCase{"chrome", {0, 0, 1440, 500}, {100, 870, 200, 30}, {400, 300}, 44, {720, 250}, {608, 456}},
        // A strip along the bottom: still centred, shortened to end above it.
        LayoutCase{"strip", {0, 0, 1440, 900}, {0, 700, 1440, 200}, {400, 300}, 0, {720, 450}, {624, 468}},
        // ... unless that leaves a narrow image: then the band above the strip.
        LayoutCase{"stripTall", {0, 0, 1440, 900}, {0, 700, 1440, 200}, {300, 400}, 0, {720, 342}, {495, 660}},
        // A panel over the middle: the largest band beside it, left winning a tie.
        LayoutCase{"middle", {0, 0, 1440, 900}, {620, 400, 200, 100}, {400, 300}, 0, {302, 450}, {580, 435}},
        // A corner pile on the right: centred with a narrowed box.
        LayoutCase{"rightPile", {0, 24, 1440, 876}, {1176, 400, 248, 476}, {400, 300}, 0, {720, 462}, {880, 660}},
        // No natural size: one point square, drawn three times over.
        LayoutCase{"noSize", {0, 0, 1440, 850}, {100, 870, 200, 30}, {0, 0}, 0, {720, 425}, {3, 3}},
        // A safe area off the screen counts as the whole screen.
        LayoutCase{"safeOff", {2000, 0, 100, 100}, {-500, -500, 10, 10}, {400, 300}, 0, {720, 450}, {960, 720}},
        // A panel over everything leaves no room: the 240-point fallback in the middle.
        LayoutCase{"fallback", {0, 0, 1440, 900}, {0, 0, 1440, 900}, {100, 50}, 0, {720, 450}, {240, 120}}),
    [](const testing::TestParamInfo<LayoutCase>& info) { return info.param.name; });

TEST(PeekScrimTest, CutsHolesThatBleedPastTheEdgesAndDropsThinOnes)
{
    const PeekScrim scrim(screen, {QRectF(0, 0, 100, 100), QRectF(500, 500, 1, 50), QRectF(2000, 0, 10, 10),
                                   QRectF(1340, 800, 100, 100), QRectF(300, 300, 50, 50), QRectF(600, 600, 80, 0.5)});
    const QList<QRectF> expected{QRectF(-20, -20, 120, 120), QRectF(1340, 800, 120, 120), QRectF(300, 300, 50, 50)};
    EXPECT_EQ(scrim.holes(), expected);
    // Dimmed outside the holes, clear in them.
    EXPECT_TRUE(scrim.path().contains(QPointF(700, 100)));
    EXPECT_FALSE(scrim.path().contains(QPointF(325, 325)));
    EXPECT_FALSE(scrim.path().contains(QPointF(2, 2)));
}

} // namespace
