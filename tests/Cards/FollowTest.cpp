/*
 * Checks how the card piles move to the display the pointer is on, and how they behave when the
 * preferred corner changes or a display goes away. The fixture lays out three displays and lets
 * each test put cards on them by id. Pointing at another display sets a pending target, and the
 * piles move once the rig's clock passes the dwell, so most tests point, advance the clock and
 * then ask which display has a pile. Several compare PileHost pointers, because a move has to keep
 * the host rather than build a new one.
 */
#include "CardTestSupport.h"

#include "QuickAccess/Cards/RestorePillPanel.h"
#include "QuickAccess/Cards/RestorePillView.h"
#include "common/TestSupport.h"

namespace {

// Three displays side by side: C (3) on the left, A (1, primary) in the middle, B (2) on the right.
struct FollowTest : CardControllerTest {
    void SetUp() override
    {
        // With reduced motion, moves and entrances need no animation to finish. Tests about fades
        // or glides switch it off themselves.
        rig.reduceMotion = true;
        // The displays are added before the base SetUp runs, so all three are there from the
        // start.
        rig.displays.append(CardRig::display(2, Platform::Rect(1440, 0, 1280, 800), false));
        rig.displays.append(CardRig::display(3, Platform::Rect(-1280, 0, 1280, 800), false));
        CardControllerTest::SetUp();
    }
    QUuid showOn(DisplayId display)
    {
        CaptureResult result = rig.capture();
        // The capture's display decides which pile the card joins.
        result.displayID = display;
        const QUuid id = show(result);
        rig.clock->advance(1); // every card a second newer than the last
        return id;
    }
    // B spans x from 1440 to 2720, so 2000 lies well inside it.
    void pointOnB() { rig.pointAt(Platform::Point(2000, 400)); }
    void pointOnA() { rig.pointAt(Platform::Point(700, 450)); }
    // The ids in the pile's own order, which the merge tests rely on; empty when the display has
    // no pile.
    std::vector<QUuid> cardsOf(DisplayId display) const
    {
        std::vector<QUuid> ids;
        if (PileHost* h = pileOf(display)) {
            for (const auto& c : h->pile().cards())
                ids.push_back(c->id);
        }
        return ids;
    }
};

TEST_F(FollowTest, ThePilesFollowOnceThePointerDwellsFromItsFirstEventOnTheDisplay)
{
    const QUuid id = showOn(1);
    const auto before = deadline(id);
    PileHost* pile = pileOf(1);
    pointOnB();
    EXPECT_EQ(controller->pendingRelocationTarget(), DisplayId(2));
    rig.clock->advance(0.1);
    rig.pointAt(Platform::Point(2100, 300)); // still on B: the dwell is not restarted
    // 0.121 s since the first event on B, but only 0.021 s since the second. The move can have
    // happened only if the dwell runs from the first.
    rig.clock->advance(0.021);
    EXPECT_EQ(pileOf(1), nullptr);
    ASSERT_EQ(pileOf(2), pile) << "the same host, moved";
    EXPECT_EQ(cardsOf(2), std::vector<QUuid>{id});
    EXPECT_TRUE(pile->panel().isOrderedFront());
    EXPECT_TRUE(pile->panel().frame().minX() >= 1440) << "placed on B";
    EXPECT_EQ(deadline(id), before) << "the countdown runs on where it was";
}

TEST_F(FollowTest, ABriefCrossingOrAPointerGoneByTheEndMovesNothing)
{
    showOn(1);
    pointOnB();
    // Shorter than the dwell, so the move is still pending when the pointer returns and must be
    // called off.
    rig.clock->advance(0.05);
    pointOnA(); // back where the piles are
    EXPECT_EQ(controller->pendingRelocationTarget(), std::nullopt);
    rig.clock->advance(1);
    EXPECT_NE(pileOf(1), nullptr);

    pointOnB();
    // The point is to the right of and below every display, so no display reports the pointer and
    // the dwell runs out. The pointer's place must then be looked up again, or the piles would go
    // to B after it had left.
    rig.pointAt(Platform::Point(5000, 5000)); // off every display: no event cancels
    rig.clock->advance(0.2);
    EXPECT_NE(pileOf(1), nullptr) << "re-checked when the dwell ends";
    EXPECT_EQ(pileOf(2), nullptr);
}

TEST_F(FollowTest, NeverWhileOffOrWhileACaptureRuns)
{
    showOn(1);
    // The flag sets both conditions, so each round blocks the move by one of them: first the
    // setting is off and no capture runs, then the setting is on but a capture runs.
    for (const bool capturing : {false, true}) {
        CardRig::defaults().set(PreferenceKeys::previewsFollowMouse, capturing);
        controller->setHiddenForCapture(capturing);
        pointOnB();
        rig.clock->advance(0.5);
        EXPECT_EQ(pileOf(2), nullptr);
        EXPECT_NE(pileOf(1), nullptr);
        // Back to A, so the next round crosses to B afresh.
        pointOnA();
    }
}

// The pointer crossed to B just before a capture: the move waits for the capture's end, and
// then only if the pointer is still on B.
TEST_F(FollowTest, SteppingAsideForACaptureCallsOffAPendingMoveAndComingBackLooksAgain)
{
    showOn(1);
    PileHost* pile = pileOf(1);
    // The round that stays on A must come first: it leaves the pile on display 1, where the second
    // round expects it. The second round ends with the pile on B.
    for (const bool stillOnB : {false, true}) {
        SCOPED_TRACE(stillOnB ? "still on B" : "back on A");
        pointOnB();
        ASSERT_EQ(controller->pendingRelocationTarget(), DisplayId(2));
        controller->setHiddenForCapture(true);
        EXPECT_EQ(controller->pendingRelocationTarget(), std::nullopt);
        // Far longer than the dwell, so a move that was hidden but not cancelled would show here.
        rig.clock->advance(1);
        EXPECT_EQ(pileOf(1), pile) << "nothing moves while the capture runs";
        EXPECT_EQ(pileOf(2), nullptr);
        EXPECT_TRUE(pile->timers.isEmpty()) << "and no countdown starts";
        if (!stillOnB)
            pointOnA();
        controller->setHiddenForCapture(false);
        // Coming back starts a new dwell, so the move is due only after a full one has passed, and
        // only if the pointer is on B.
        rig.clock->advance(QuickAccessController::followDwell + 0.01);
        EXPECT_EQ(pileOf(stillOnB ? 2 : 1), pile);
        EXPECT_EQ(pileOf(stillOnB ? 1 : 2), nullptr);
    }
}

TEST_F(FollowTest, TwoPilesMergeIntoAnEmptyDisplayInDateOrderEvictingTheOldest)
{
    // Motion is on, so that the fade between the old place and the new one can be observed.
    rig.reduceMotion = false;
    // The cards are made a second apart, in the order a1, c1, c2, a2, c3. Merged by date they are
    // five for four places, so a1 goes; c3 is the newest, so the host of C is the one that moves.
    const QUuid a1 = showOn(1);
    const QUuid c1 = showOn(3);
    const QUuid c2 = showOn(3);
    const QUuid a2 = showOn(1);
    const QUuid c3 = showOn(3);
    rig.clock->advance(1); // entrances settled
    // Held here, so the faded-away host can still be looked at.
    const QuickAccessController::HostPtr fromA = controller->hosts().at(1);
    PileHost* fromC = pileOf(3);
    pointOnB();
    // Just past the dwell but before the fade is over: the controller already files the host under
    // B while its panel still stands on C, where x is below zero.
    rig.clock->advance(0.13);
    ASSERT_EQ(pileOf(2), fromC) << "the pile with the newest card moves";
    EXPECT_EQ(pileOf(1), nullptr);
    EXPECT_EQ(pileOf(3), nullptr);
    // B holds four cards at most: the oldest goes.
    EXPECT_EQ(cardsOf(2), (std::vector<QUuid>{c1, c2, a2, c3}));
    EXPECT_EQ(card(a1), nullptr);
    EXPECT_FALSE(controller->liveCardIDs().contains(a1));
    EXPECT_TRUE(fromA->pile().cards().empty());

    EXPECT_LT(fromC->panel().frame().minX(), 0) << "it fades out where it was first";
    rig.clock->advance(0.5);
    EXPECT_TRUE(fromC->panel().frame().minX() >= 1440);
    EXPECT_TRUE(fromC->panel().isOrderedFront());
    EXPECT_FALSE(fromA->panel().isOrderedFront()) << "the emptied pile faded away";
    for (const QUuid& id : {c1, c2, a2, c3})
        EXPECT_NE(deadline(id), std::nullopt) << "counting down on B";
}

TEST_F(FollowTest, APileOnTheDisplayTakesInTheOthersAndKeepsAHoverHold)
{
    const QUuid onB = showOn(2);
    const QUuid onA = showOn(1);
    PileHost* b = pileOf(2);
    // The middle of a card on B does two things at once: it hovers that pile and starts the dwell
    // that brings A's pile over.
    rig.pointAt(middleOf(onB));
    ASSERT_TRUE(b->hovering);
    rig.clock->advance(0.2);
    EXPECT_EQ(pileOf(2), b);
    // The card on B was shown first, so it stays ahead of the one that arrives.
    EXPECT_EQ(cardsOf(2), (std::vector<QUuid>{onB, onA}));
    EXPECT_EQ(deadline(onA), std::nullopt) << "the hovered pile holds the arrived card too";
}

TEST_F(FollowTest, TuckedPilesLeaveOnePillOnTheNewDisplay)
{
    showOn(1);
    showOn(3);
    rig.clock->advance(1);
    // Tucks both piles away, leaving a restore pill on each of their displays.
    controller->hideColumns();
    ASSERT_NE(controller->restorePill(1), nullptr);
    ASSERT_NE(controller->restorePill(3), nullptr);
    pointOnB();
    rig.clock->advance(0.2);
    EXPECT_EQ(controller->restorePill(1), nullptr);
    EXPECT_EQ(controller->restorePill(3), nullptr);
    RestorePillPanel* pill = controller->restorePill(2);
    ASSERT_NE(pill, nullptr);
    EXPECT_TRUE(pill->frame().minX() >= 1440);
    // The merged pile stays tucked after the move; only its pill is on show.
    EXPECT_FALSE(pileOf(2)->panel().isOrderedFront());
}

TEST_F(FollowTest, ACornerChangeWhileTuckedMovesThePills)
{
    showOn(1);
    rig.clock->advance(1);
    controller->hideColumns();
    CardRig::defaults().set(PreferenceKeys::previewPosition, QStringLiteral("topLeft"));
    RestorePillPanel* pill = controller->restorePill(1);
    ASSERT_NE(pill, nullptr);
    const Platform::DisplayInfo a = rig.displays.front();
    // The pill keeps its own size, so only its place has to match the rest frame for the new
    // corner.
    EXPECT_EQ(pill->frame(), QuickAccessLayout::restorePillRestFrame(Platform::Size{pill->frame().width(), pill->frame().height()},
                                                                     a.visibleFrame, QuickAccessLayout::scale(a),
                                                                     PreviewPosition::topLeft));
    EXPECT_FALSE(pill->pill().pointsUp()) << "a top corner's pill points down";
}

TEST_F(FollowTest, ACornerChangeGlidesThePanelsThereUnlessMotionIsReduced)
{
    showOn(1);
    rig.clock->advance(1);
    PileHost& pile = *pileOf(1);
    const Platform::DisplayInfo a = rig.displays.front();
    // The panel's frame for a pile of one card on A, which is what this test has.
    const auto frameAt = [&](PreviewPosition p) {
        return *QuickAccessLayout::panelFrame(1, p, a.visibleFrame, QuickAccessLayout::scale(a));
    };
    rig.reduceMotion = false;
    CardRig::defaults().set(PreferenceKeys::previewPosition, QStringLiteral("topLeft"));
    EXPECT_EQ(pile.panel().frame(), frameAt(PreviewPosition::bottomRight)) << "it starts where it was";
    // The glide is waited for by polling, not by advancing the rig's clock.
    EXPECT_TRUE(TestSupport::waitUntil([&] { return pile.panel().frame() == frameAt(PreviewPosition::topLeft); }, 2000));

    rig.reduceMotion = true;
    CardRig::defaults().set(PreferenceKeys::previewPosition, QStringLiteral("bottomLeft"));
    EXPECT_EQ(pile.panel().frame(), frameAt(PreviewPosition::bottomLeft)) << "at once";
}

// B goes, and the piles are tucked before they are re-homed: B's pile is re-homed first, so its
// pill is filed under the display it shows on and goes with the pile.
TEST_F(FollowTest, APileTuckedAfterItsDisplayWentKeepsItsPillWithIt)
{
    const QUuid onB = showOn(2);
    rig.clock->advance(1);
    // The controller is not told of the change here, so hideColumns has to notice by itself that
    // the display is gone.
    rig.displays.removeIf([](const Platform::DisplayInfo& d) { return d.id == 2; });
    controller->hideColumns();
    EXPECT_EQ(controller->restorePill(2), nullptr) << "none under a display that is gone";
    RestorePillPanel* pill = controller->restorePill(1);
    ASSERT_NE(pill, nullptr);
    // A ends at x 1440, where B began, so the pill must lie wholly left of that line.
    EXPECT_LE(pill->frame().maxX(), 1440);
    EXPECT_EQ(controller->hostForCard(onB), pileOf(1));

    controller->remove(onB);
    EXPECT_EQ(controller->restorePill(1), nullptr) << "the pile's end takes its pill along";
}

TEST_F(FollowTest, AGoneDisplaysTuckedPileLeavesNoPillBehind)
{
    showOn(1);
    showOn(2);
    rig.clock->advance(1);
    controller->hideColumns();
    rig.displays.removeIf([](const Platform::DisplayInfo& d) { return d.id == 2; }); // B goes
    // This time the controller is told, with the pills already up, so B's pill has to go and its
    // card has to join the pile on A.
    controller->screenParametersChanged();
    EXPECT_EQ(controller->restorePill(2), nullptr);
    EXPECT_NE(controller->restorePill(1), nullptr);
    EXPECT_EQ(cardsOf(1).size(), 2u);

    // A pile alone on a display that goes takes its pill along.
    controller->showColumns();
    rig.clock->advance(1);
    rig.displays.append(CardRig::display(2, Platform::Rect(1440, 0, 1280, 800), false));
    showOn(2);
    // Clears the other piles, so that the card shown next on C is the only one and no pile on A
    // can take it in.
    controller->dismissAll();
    rig.clock->advance(2);
    const QUuid alone = showOn(3);
    rig.clock->advance(1);
    controller->hideColumns();
    rig.displays.removeIf([](const Platform::DisplayInfo& d) { return d.id == 3; }); // C goes
    controller->screenParametersChanged();
    EXPECT_EQ(controller->restorePill(3), nullptr);
    // With no pile on A to join, the tucked pile moves there itself and its pill appears under
    // display 1.
    EXPECT_NE(controller->restorePill(1), nullptr);
    EXPECT_NE(controller->hostForCard(alone), nullptr);
}

} // namespace
