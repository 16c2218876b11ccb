/*
 * Peeks are driven here from both ends: the fake peek in the rig plays the Space key and the
 * release, and the fake pointer decides which card is hovered. The controller answers by showing,
 * swapping or dismissing, which the fake records, while the tests read back the peeked card and
 * the countdown deadlines. Pointer moves during a peek are noticed by polling, so a test has to
 * move the pointer and then tick the clock before it checks. Work put off until after a dismissal
 * needs a zero-length advance.
 */
#include "CardTestSupport.h"

namespace {

struct PeekTest : CardControllerTest {
    void SetUp() override
    {
        // Set ahead of the base setup so that all of it already runs with reduced motion, and no
        // entrance delays the countdowns checked below.
        rig.reduceMotion = true;
        CardControllerTest::SetUp();
    }
    // The peek's points: from the top left of the rig's 1440 × 900 display, y down.
    static QRectF peekSpace(const Platform::Rect& r) { return QRectF(r.minX(), 900 - r.minY() - r.height(), r.width(), r.height()); }
    void tick() { rig.clock->advance(PeekTest::pollInterval()); }
    // The extra microsecond puts the clock just past the moment a poll falls due, so a tick does
    // not depend on how floating-point sums round at that boundary.
    static double pollInterval() { return QuickAccessController::peekPollInterval + 1e-6; }
};

TEST_F(PeekTest, SpaceOverAHoveredCardPeeksAtItAndHoldsEveryCountdown)
{
    const QUuid older = show(rig.capture(Qt::blue, QSize(300, 200)));
    const QUuid newer = show(rig.capture(Qt::red, QSize(640, 480)));
    rig.pointAt(middleOf(newer));
    ASSERT_EQ(rig.peek.armed, controller.get());
    rig.pointAt(Platform::Point(700, 450)); // away again: the countdowns run
    rig.pointAt(middleOf(newer));

    rig.peek.pressSpace();
    ASSERT_EQ(rig.peek.shows.size(), 1u);
    const auto& shown = rig.peek.shows.front();
    EXPECT_TRUE(shown.spaceDriven);
    EXPECT_EQ(shown.display, 1u);
    // A 640 × 480 pixel capture is expected as 640 × 480 points, whatever size the card itself
    // draws it at.
    EXPECT_EQ(shown.content.naturalSize, QSizeF(640, 480)) << "one point per pixel";
    PileHost& host = *pileOf();
    EXPECT_EQ(shown.content.avoidRect, peekSpace(host.panel().frame()));
    ASSERT_EQ(shown.content.litRects.size(), 2);
    EXPECT_EQ(shown.content.litRects[0], peekSpace(controller->cardRects(host)[0]));
    // The work area is 876 points high from the bottom, so in the peek's y-down points it starts
    // at 900 - 876 = 24.
    EXPECT_EQ(shown.content.safeRect, QRectF(0, 24, 1440, 876));
    EXPECT_EQ(controller->peekingCardID(), newer);

    // Beside the card, within the peek's reach: the peek stays and holds every countdown.
    rig.pointAt(Platform::Point(controller->cardRects(host)[1].maxX() + 6, controller->cardRects(host)[1].midY()));
    // Thirty seconds would outlast a five-second countdown six times over, so the older card can
    // only still be there because its countdown is held.
    rig.clock->advance(30);
    EXPECT_TRUE(rig.peek.isShowing());
    EXPECT_NE(card(older), nullptr);
    EXPECT_EQ(deadline(older), std::nullopt);
    EXPECT_EQ(deadline(newer), std::nullopt);

    rig.peek.dismiss(); // Space released
    EXPECT_EQ(controller->peekingCardID(), std::nullopt);
    // Dismissing clears the peeked card at once; the zero-length advance runs what was put off to
    // the next turn before the deadlines are read.
    rig.clock->advance(0);
    EXPECT_EQ(deadline(older), in(5)) << "full countdowns again";
    EXPECT_EQ(deadline(newer), in(5));
}

TEST_F(PeekTest, MovingOverTheCardsOfThePileSwapsThePeek)
{
    const QUuid first = show(rig.capture(Qt::blue, QSize(300, 200)));
    const QUuid second = show(rig.capture(Qt::red, QSize(640, 480)));
    rig.pointAt(middleOf(second));
    rig.peek.pressSpace();
    tick();
    EXPECT_TRUE(rig.peek.swaps.empty()) << "still on the peeked card";

    rig.pointAt(middleOf(first));
    // The move alone is not enough: the poll has to find the pointer on another card. The peek
    // then gets new content through a swap, so the count of shows stays at one.
    tick();
    ASSERT_EQ(rig.peek.swaps.size(), 1u);
    EXPECT_EQ(rig.peek.swaps.back().naturalSize, QSizeF(300, 200));
    EXPECT_EQ(controller->peekingCardID(), first);
    EXPECT_EQ(rig.peek.shows.size(), 1u) << "swapped in place";
}

// Space opened the peek over the pile's cards; it lasts while the pointer stays on them, the
// gaps between them and a small reach around them.
TEST_F(PeekTest, ASpacePeekClosesOnceThePointerLeavesThePilesCards)
{
    rig.displays.append(CardRig::display(2, Platform::Rect(1440, 0, 1280, 800), false));
    show(rig.capture(Qt::blue));
    const QUuid peeked = show(rig.capture(Qt::red));
    CaptureResult elsewhere = rig.capture(Qt::green);
    elsewhere.displayID = 2;
    const QUuid other = show(elsewhere);
    const std::vector<Platform::Rect> rects = controller->cardRects(*pileOf(1)); // highest first
    const Platform::Rect upper = rects[0], lower = rects[1];
    const struct {
        const char* where;
        Platform::Point at;
        bool stays;
    } cases[] = {
        {"in the gap between the cards", Platform::Point(upper.midX(), (upper.minY() + lower.maxY()) / 2), true},
        {"just beside a card", Platform::Point(lower.maxX() + 8, lower.midY()), true},
        {"beyond the reach", Platform::Point(lower.maxX() + 16, lower.midY()), false},
        {"far from the pile", Platform::Point(700, 450), false},
        {"on another pile's card", middleOf(other), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        // Each case starts again from a hovered card with its own Space press, since the cases
        // that leave the pile have closed the peek. The outcomes put the edge of the reach between
        // 8 and 16 points beside the card.
        rig.pointAt(middleOf(peeked));
        rig.peek.pressSpace();
        ASSERT_TRUE(rig.peek.isShowing());
        tick();
        rig.pointAt(c.at);
        tick();
        EXPECT_EQ(rig.peek.isShowing(), c.stays);
        EXPECT_EQ(controller->peekingCardID().has_value(), c.stays);
        rig.peek.dismiss();
        rig.clock->advance(0);
    }

    // Peek opens from the menu, not over the cards: only a click or Space closes it.
    controller->quickLookCard(peeked);
    rig.pointAt(Platform::Point(700, 450));
    tick();
    EXPECT_TRUE(rig.peek.isShowing());
}

TEST_F(PeekTest, QuickLookOpensWithoutSpaceAndAgainClosesIt)
{
    const QUuid a = show();
    const QUuid b = show();
    controller->quickLookCard(a);
    ASSERT_EQ(rig.peek.shows.size(), 1u);
    EXPECT_FALSE(rig.peek.shows.back().spaceDriven);
    controller->quickLookCard(b); // another card: closed, then opened on it
    EXPECT_EQ(rig.peek.dismissals, 1);
    EXPECT_EQ(controller->peekingCardID(), b);
    controller->quickLookCard(b);
    // The second dismissal is the toggle: asking for the card already peeked at closes the peek
    // and opens nothing.
    EXPECT_EQ(rig.peek.dismissals, 2);
    EXPECT_FALSE(rig.peek.isShowing());
    EXPECT_EQ(deadline(a), in(5));
}

TEST_F(PeekTest, APeekedCardThatGoesClosesThePeekAndTheCountdownsRun)
{
    const QUuid kept = show();
    const QUuid gone = show();
    controller->quickLookCard(gone);
    controller->remove(gone);
    EXPECT_FALSE(rig.peek.isShowing());
    EXPECT_EQ(controller->peekingCardID(), std::nullopt);
    // No pointer move or dismissal by the user is needed: removing the peeked card is itself
    // enough to release the other card's countdown.
    EXPECT_EQ(deadline(kept), in(5));
}

TEST_F(PeekTest, AfterThePeekSpaceStaysLiveOnlyWithThePointerOnACard)
{
    const QUuid id = show();
    for (const bool onCard : {true, false}) {
        controller->quickLookCard(id);
        rig.pointAt(onCard ? middleOf(id) : Platform::Point(700, 450));
        rig.peek.dismiss();
        rig.clock->advance(0);
        EXPECT_EQ(rig.peek.armed != nullptr, onCard);
        EXPECT_EQ(controller->hoveredCardID().has_value(), onCard);
    }
    rig.peek.pressSpace();
    // Both recorded shows come from the two quick looks in the loop. The last round left the
    // pointer off the card, so Space was disarmed.
    EXPECT_EQ(rig.peek.shows.size(), 2u) << "off the cards, Space does nothing";
}

TEST_F(PeekTest, SpaceWithoutAHoveredCardShowsNothing)
{
    show();
    // Calling the controller directly goes around the arming in the fake peek, so this checks that
    // the controller itself refuses when no card is hovered.
    controller->spacePeekShow();
    EXPECT_TRUE(rig.peek.shows.empty());
}

} // namespace
