/*
 * Checks the geometry of the card column: how large it is drawn, where its slots and panel lie,
 * which parts take the pointer and where the restore pill rests. Rectangles start at the bottom
 * left with y growing upwards, so a larger minY is higher on the screen. At scale 1 the heights
 * share one sum: 24 of margin, a 28 high bar, a 22 gap, a 142 high card and 24 of margin make 240,
 * and a further card adds 142 + 22 = 164. Slots from cardRects are fed into solidRegion, so the
 * two must agree on their order.
 */
#include "QuickAccess/Cards/QuickAccessLayout.h"

#include <gtest/gtest.h>

using Platform::Rect;
using L = QuickAccessLayout;

namespace {

constexpr PreviewPosition allCorners[] = {PreviewPosition::bottomLeft, PreviewPosition::bottomRight,
                                          PreviewPosition::topLeft, PreviewPosition::topRight};

// Compares with a small tolerance because scaled sizes are sums and products of doubles, which
// need not come out exact.
void expectRect(const Rect& actual, const Rect& expected)
{
    EXPECT_NEAR(actual.minX(), expected.minX(), 1e-9);
    EXPECT_NEAR(actual.minY(), expected.minY(), 1e-9);
    EXPECT_NEAR(actual.width(), expected.width(), 1e-9);
    EXPECT_NEAR(actual.height(), expected.height(), 1e-9);
}

TEST(QuickAccessLayoutScale, FollowsDensityAndDiagonal)
{
    struct Case {
        const char* what;
        double widthPoints;
        Platform::Size mm;
        double scale;
    };
    // The expected scales combine a density factor, from 0.7 up to 1, with a diagonal factor, from
    // 1 up to 1.25. The 32-inch case has about 69 dots per inch, which gives 0.7 x 1.25 = 0.875;
    // without its height only the 0.7 is left. The 365.76 by 487.68 mm case measures exactly 24
    // inches across.
    const Case cases[] = {
        {"27-inch 2560", 2560, {597, 336}, 1.09917},
        {"14-inch laptop", 1512, {302, 196}, 1.0},
        {"32-inch 1920, coarse", 1920, {708, 398}, 0.875},
        {"unknown size", 1920, {0, 0}, 1.0},
        {"width known, height not: density only", 1920, {708, 0}, 0.7},
        {"one millimetre is no size", 1920, {1, 1}, 1.0},
        {"dense display never above 1", 3000, {300, 200}, 1.0},
        {"diagonal of 24 inches", 3000, {365.76, 487.68}, 1.1},
        {"diagonal of 30 inches", 3000, {457.2, 609.6}, 1.25},
        {"coarse but huge", 800, {1000, 800}, 0.875},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The tolerance matches the table: 1.09917 is rounded to five decimals, so it can be off
        // by up to 5e-6.
        EXPECT_NEAR(L::scale(c.widthPoints, c.mm), c.scale, 5e-6);
    }
    EXPECT_DOUBLE_EQ(L::scale(std::nullopt), 1.0);
}

TEST(QuickAccessLayoutSlots, OneCardSitsAboveTheBarAtEveryCorner)
{
    for (PreviewPosition corner : allCorners) {
        SCOPED_TRACE(rawValue(corner).toStdString());
        const auto cardSlots = L::cardRects(1, corner, Rect(0, 0, 248, 240), 1.0);
        ASSERT_EQ(cardSlots.size(), 1u);
        expectRect(cardSlots[0], Rect(24, 74, 200, 142));
        EXPECT_TRUE(L::cardRects(0, corner, Rect(0, 0, 248, 240), 1.0).empty());
    }
}

TEST(QuickAccessLayoutSlots, ALowPanelKeepsTheSlotsNearestItsCorner)
{
    // Three cards need 568 points; the panel has 400.
    const Rect panel(0, 0, 248, 400);
    // At top corners the slots are laid out downwards from the top margin: 400 - 24 - 142 = 234,
    // then 234 - 164 = 70. The third no longer fits but is still returned.
    const auto top = L::cardRects(3, PreviewPosition::topRight, panel, 1.0);
    ASSERT_EQ(top.size(), 3u);
    expectRect(top[0], Rect(24, 234, 200, 142)); // touching the top of the inset area
    EXPECT_DOUBLE_EQ(top[1].minY(), 70);
    // At bottom corners the column is built up from the bar instead, at 74 and then 74 + 164 =
    // 238. The last slot is the lowest one, so here it is the first slots that run out of room.
    const auto bottom = L::cardRects(3, PreviewPosition::bottomRight, panel, 1.0);
    expectRect(bottom[2], Rect(24, 74, 200, 142)); // just above the close-all bar
    EXPECT_DOUBLE_EQ(bottom[1].minY(), 238);
}

TEST(QuickAccessLayoutCapacity, FitsTheVisibleHeight)
{
    struct Case {
        double height;
        double scale;
        int cards;
    };
    // Five cards need 240 + 4 x 164 = 896 and a sixth would need 1060, so 1055 holds five until a
    // smaller scale makes room for another. The result stays within 1 and 6: even a negative
    // height gives 1, and 10000 gives 6.
    for (const Case c : {Case{1055, 1.0, 5}, Case{1055, 0.849, 6}, Case{875, 1.0, 4}, Case{200, 1.0, 1},
                         Case{-50, 1.0, 1}, Case{10000, 0.7, 6}}) {
        SCOPED_TRACE(testing::Message() << c.height << " at " << c.scale);
        EXPECT_EQ(L::maxVisibleCards(c.height, c.scale), c.cards);
    }
}

TEST(QuickAccessLayoutPanel, SitsTwelvePointsInsideTheChosenCorner)
{
    const Rect visible(0, 0, 1440, 876);
    struct Case {
        PreviewPosition corner;
        int cards;
        double scale;
        Rect frame;
    };
    // The right-hand x is 1440 - 12 - 248 = 1180 and the top y is 876 - 12 - 240 = 624. At 1.25
    // the bar keeps its height of 28 while the rest grows: 60 of margins + 28 + 55 of gaps + 355
    // of cards = 498.
    const Case cases[] = {
        {PreviewPosition::bottomRight, 1, 1.0, Rect(1180, 12, 248, 240)},
        {PreviewPosition::bottomLeft, 4, 1.0, Rect(12, 12, 248, 732)},
        {PreviewPosition::topRight, 1, 1.0, Rect(1180, 624, 248, 240)},
        {PreviewPosition::topLeft, 4, 1.0, Rect(12, 132, 248, 732)},
        // More than fit: the visible height less 24 points, and no more.
        {PreviewPosition::topLeft, 6, 1.0, Rect(12, 12, 248, 852)},
        {PreviewPosition::bottomRight, 2, 1.25, Rect(1118, 12, 310, 498)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << rawValue(c.corner).toStdString() << ", " << c.cards << " at " << c.scale);
        const auto frame = L::panelFrame(c.cards, c.corner, visible, c.scale);
        ASSERT_TRUE(frame);
        expectRect(*frame, c.frame);
    }
    // Without cards there is no frame at all, rather than an empty rectangle.
    EXPECT_FALSE(L::panelFrame(0, PreviewPosition::bottomRight, visible, 1.0));
}

TEST(QuickAccessLayoutSolid, CardsBadgesAndThePillTakeThePointer)
{
    const Rect panel(1180, 12, 248, 404); // two cards, bottom right
    L::SolidRegionInput in;
    in.panelFrame = panel;
    in.position = PreviewPosition::bottomRight;
    in.cardSlots = L::cardRects(1, in.position, Rect(1180, 12, 248, 240), 1.0);
    in.flashing = {false};
    // One card: no close-all pill.
    ASSERT_EQ(L::solidRegion(in).size(), 1u);

    in.cardSlots = L::cardRects(2, in.position, panel, 1.0);
    // The flags match cardSlots by index, so both lists are replaced together.
    in.flashing = {false, true};
    const auto apart = L::solidRegion(in);
    ASSERT_EQ(apart.size(), 3u);
    expectRect(apart[0], in.cardSlots[0]);
    expectRect(apart[1], Rect(1204, 86 - 14, 200, 142 + 14)); // the badge below the flashing card
    expectRect(apart[2], Rect(1428 - 24 - 160 - 6, 36 - 6, 172, 40)); // the pill not reported yet

    // A reported pill frame is relative to the panel: 1180 + 44 = 1224 and 12 + 26 = 38, then 6
    // more on each side.
    in.closeAllPill = Rect(44, 26, 160, 28);
    expectRect(L::solidRegion(in)[2], Rect(1224 - 6, 38 - 6, 172, 40));

    in.hovering = true;
    const auto hovered = L::solidRegion(in);
    // Hovering merges the cards and the gap between them into one region, 2 x 142 + 22 = 306 high,
    // and stretches it 22 down towards the pill, which stays separate.
    ASSERT_EQ(hovered.size(), 2u);
    expectRect(hovered[0], Rect(1204, 86 - 22, 200, 306 + 22)); // the gaps take the pointer too

    in.cardSlots.clear();
    EXPECT_TRUE(L::solidRegion(in).empty());
}

TEST(QuickAccessLayoutSolid, AtTopCornersTheNewestCardIsHighest)
{
    // The controller pairs the newest card with the first slot at top corners; its badge
    // extends that slot.
    L::SolidRegionInput in;
    in.position = PreviewPosition::topLeft;
    in.panelFrame = Rect(12, 460, 248, 404);
    in.cardSlots = L::cardRects(2, in.position, in.panelFrame, 1.0);
    in.flashing = {true, false};
    const auto region = L::solidRegion(in);
    EXPECT_GT(in.cardSlots[0].minY(), in.cardSlots[1].minY());
    expectRect(region[0], Rect(36, in.cardSlots[0].minY() - 14, 200, 156));
    expectRect(region[2], Rect(36 - 6, 484 - 6, 172, 40)); // the fallback pill, left
}

TEST(QuickAccessLayoutRestorePill, RestsOnTheColumnAtTheEdge)
{
    const Rect visible(0, 0, 1440, 876);
    struct Case {
        PreviewPosition corner;
        double scale;
        Rect frame;
    };
    // The pill is centred on the column: 1440 - 12 - 124 = 1304, less half its own width of 112.
    // Scaling moves the column's centre to 12 + 155 but leaves the pill's size alone.
    for (const Case& c : {Case{PreviewPosition::bottomRight, 1.0, Rect(1304 - 56, 0, 112, 44)},
                          Case{PreviewPosition::topLeft, 1.0, Rect(136 - 56, 832, 112, 44)},
                          Case{PreviewPosition::bottomLeft, 1.25, Rect(12 + 155 - 56, 0, 112, 44)}}) {
        SCOPED_TRACE(rawValue(c.corner).toStdString());
        expectRect(L::restorePillRestFrame({112, 44}, visible, c.scale, c.corner), c.frame);
    }
}

} // namespace
