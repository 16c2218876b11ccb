/*
 * Pointer moves are fed in through the rig and the tests check how they are routed: which pile is
 * hovered, which card in it, whether the panel lets clicks through and whether the countdowns
 * hold. Entering a card makes its panel take the pointer and clears the deadlines of the whole
 * pile; leaving gives each card a full countdown. Fading and capture hiding keep a panel out of
 * this, and the pointer is observed only while there is a pile.
 */
#include "CardTestSupport.h"

#include "Platform/Fake/FakeGlobalPointer.h"

namespace {

struct PointerRoutingTest : CardControllerTest {
    void SetUp() override
    {
        rig.reduceMotion = true; // no entrance to wait for
        CardControllerTest::SetUp();
    }
    void expectFullCountdown(const QUuid& id) { EXPECT_EQ(deadline(id), in(5)) << "a fresh, full countdown"; }
};

TEST_F(PointerRoutingTest, ThePointerOverAPileHoldsItsCountdownsAndLeavingGivesFullOnes)
{
    const QUuid older = show();
    // Two seconds apart, the cards have 3 and 5 seconds left when the pointer arrives. Both must
    // have 5 after it leaves, which tells a fresh countdown from a resumed one.
    rig.clock->advance(2);
    const QUuid newer = show();
    PileHost& host = *pileOf();
    EXPECT_TRUE(host.panel().ignoresMouseEvents()) << "the pointer is far away";

    rig.pointAt(middleOf(newer));
    EXPECT_TRUE(host.hovering);
    EXPECT_FALSE(host.panel().ignoresMouseEvents());
    EXPECT_EQ(host.pile().hoveredCardID(), newer);
    EXPECT_EQ(controller->hoveredCardID(), newer);
    EXPECT_EQ(rig.arms, 1) << "the Space peek is armed for the card";
    for (const QUuid& id : {older, newer})
        EXPECT_EQ(deadline(id), std::nullopt) << "every countdown of the pile holds";

    rig.clock->advance(30);
    rig.pointAt(Platform::Point(700, 450));
    EXPECT_FALSE(host.hovering);
    EXPECT_TRUE(host.panel().ignoresMouseEvents());
    EXPECT_EQ(host.pile().hoveredCardID(), std::nullopt);
    EXPECT_EQ(controller->hoveredCardID(), std::nullopt);
    expectFullCountdown(older);
    expectFullCountdown(newer);
}

TEST_F(PointerRoutingTest, TheGapBetweenCardsLetsClicksThroughUntilThePileIsHovered)
{
    const QUuid upper = show();
    show();
    PileHost& host = *pileOf();
    const Platform::Point card = middleOf(upper);
    // A card is 142 points high and the gap 22, so going down from the card's middle by 71 reaches
    // its edge and 11 more the middle of the gap.
    const Platform::Point gap(card.x, card.y - 71 - 11); // halfway between the two cards
    rig.pointAt(gap);
    EXPECT_TRUE(host.panel().ignoresMouseEvents());
    EXPECT_FALSE(host.hovering);

    rig.pointAt(card);
    // The same gap point gives the opposite result to the one above, because the pile was entered
    // through a card first. Order matters here: the hover carries over from card to gap, and does
    // not begin in the gap.
    rig.pointAt(gap);
    EXPECT_FALSE(host.panel().ignoresMouseEvents()) << "a hovered pile takes the whole stack";
    EXPECT_TRUE(host.hovering);
    EXPECT_EQ(controller->hoveredCardID(), upper) << "the card stays the hovered one in the gap";
}

TEST_F(PointerRoutingTest, MovingToAnotherDisplaysPileHandsTheHoverOverInOnePass)
{
    rig.displays.append(CardRig::display(2, Platform::Rect(1440, 0, 1440, 900), false));
    const QUuid left = show(rig.capture());
    CaptureResult other = rig.capture();
    other.displayID = 2;
    const QUuid right = show(other);
    ASSERT_NE(pileOf(2), nullptr);
    rig.pointAt(middleOf(left));
    ASSERT_TRUE(pileOf(1)->hovering);

    // One move has to do both halves, ending the left pile's hover and starting the right one's,
    // with no stop on empty ground between them.
    rig.pointAt(middleOf(right));
    EXPECT_FALSE(pileOf(1)->hovering);
    EXPECT_EQ(pileOf(1)->pile().hoveredCardID(), std::nullopt);
    expectFullCountdown(left);
    EXPECT_TRUE(pileOf(2)->hovering);
    EXPECT_EQ(controller->hoveredCardID(), right);
}

TEST_F(PointerRoutingTest, APanelFadingBelowHalfKeepsWhatItHad)
{
    const QUuid id = show();
    PileHost& host = *pileOf();
    // Exactly 0.5 already counts as faded: the move onto the card starts no hover, the panel still
    // lets clicks through and the countdown keeps running.
    host.panel().setAlpha(0.5);
    rig.pointAt(middleOf(id));
    EXPECT_TRUE(host.panel().ignoresMouseEvents());
    EXPECT_FALSE(host.hovering);
    EXPECT_NE(deadline(id), std::nullopt);
}

TEST_F(PointerRoutingTest, WhileACaptureHasThePilesAsideThePointerChangesNothing)
{
    const QUuid id = show();
    controller->setHiddenForCapture(true);
    rig.pointAt(middleOf(id));
    EXPECT_TRUE(pileOf()->panel().ignoresMouseEvents());
    EXPECT_FALSE(pileOf()->hovering);
    // Back from the capture, the card under the pointer is the hovered one.
    controller->setHiddenForCapture(false);
    // The pointer has not moved since the piles were hidden, so the end of the hiding must itself
    // look again at where it rests.
    EXPECT_TRUE(pileOf()->hovering);
    EXPECT_EQ(controller->hoveredCardID(), id);
    EXPECT_FALSE(pileOf()->panel().ignoresMouseEvents());
}

TEST_F(PointerRoutingTest, ThePointerIsWatchedOnlyWhileAPileExists)
{
    EXPECT_EQ(rig.pointer->observerCount(), 0);
    const QUuid a = show();
    const QUuid b = show();
    EXPECT_EQ(rig.pointer->observerCount(), 1);
    controller->remove(a);
    // Two cards in one pile share a single observer, which goes with the last card and not with
    // the first one removed.
    EXPECT_EQ(rig.pointer->observerCount(), 1);
    controller->remove(b);
    EXPECT_EQ(rig.pointer->observerCount(), 0);
    show();
    controller->dismissAll();
    EXPECT_EQ(rig.pointer->observerCount(), 0);
}

} // namespace
