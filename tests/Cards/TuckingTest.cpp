/*
 * Tucks the piles of cards behind a restore pill and brings them back, by scroll, click, new
 * capture or direct call, and checks panels, pills and countdowns at each stage. Tucking first
 * stops the countdowns and shows the pills, and only later orders the panels out, so tests step
 * the rig's clock between the two. The last test covers the separate, shorter step aside during a
 * capture, which uses no pill.
 */
#include "CardTestSupport.h"

#include "QuickAccess/Cards/EdgeScrollView.h"
#include "QuickAccess/Cards/RestorePillPanel.h"
#include "QuickAccess/Cards/RestorePillView.h"
#include "common/TestSupport.h"

#include <QTest>
#include <QWheelEvent>

namespace {

using TuckingTest = CardControllerTest;

// Sends one wheel event directly to the view, with both a pixel and an angle delta: 20 pixels come
// with an angle of 160. Having no scroll phase, it looks like a plain wheel and not like a
// touchpad gesture.
void scrollDown(QWidget& view, int pixels)
{
    QWheelEvent e(QPointF(5, 5), QPointF(5, 5), QPoint(0, pixels), QPoint(0, pixels * 8), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    e.setTimestamp(1000);
    QCoreApplication::sendEvent(&view, &e);
}

TEST_F(TuckingTest, AScrollTowardsTheEdgeTucksThePilesBehindOnePillPerDisplay)
{
    rig.displays.append(CardRig::display(2, Platform::Rect(1440, 0, 1440, 900), false));
    const QUuid first = show();
    CaptureResult other = rig.capture();
    other.displayID = 2;
    const QUuid second = show(other);
    rig.clock->advance(1);

    scrollDown(pileOf(1)->panel().content(), 20); // a bottom corner: down is towards the edge
    ASSERT_TRUE(controller->columnsHidden());
    for (const QUuid& id : {first, second}) {
        // A tucked card cannot be seen, so it must not run out: its deadline is cleared on both
        // displays, though only the first pile was scrolled.
        EXPECT_EQ(deadline(id), std::nullopt);
        EXPECT_EQ(card(id)->countdownTotal, 0);
    }
    RestorePillPanel* pill = controller->restorePill(1);
    ASSERT_NE(pill, nullptr);
    EXPECT_NE(controller->restorePill(2), nullptr);
    EXPECT_TRUE(pill->pill().pointsUp());
    EXPECT_TRUE(pileOf(1)->panel().isOrderedFront()) << "it slides away first";
    rig.clock->advance(0.27);
    EXPECT_FALSE(pileOf(1)->panel().isOrderedFront());
    EXPECT_FALSE(pileOf(2)->panel().isOrderedFront());
    // Tucked, the pointer finds no card.
    rig.pointAt(middleOf(first));
    EXPECT_FALSE(pileOf(1)->hovering);

    // The pill's click brings everything back, counting down afresh.
    rig.pointAt(Platform::Point(700, 450));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return pill->alpha() == 1; }, 10000)) << "the pill's own slide ends";
    const QPoint tab = pill->pill().tabRect().center().toPoint();
    QTest::mouseClick(&pill->pill(), Qt::LeftButton, {}, tab);
    EXPECT_FALSE(controller->columnsHidden());
    EXPECT_EQ(controller->restorePill(1), nullptr);
    EXPECT_TRUE(pileOf(1)->panel().isOrderedFront());
    // One second had already passed before the tuck, so a resumed countdown would have about 4 s
    // left; the full 5 s show that it starts over.
    EXPECT_EQ(deadline(first), in(5));
    EXPECT_TRUE(controller->isRestoringColumns());
    rig.clock->advance(0.35);
    EXPECT_FALSE(controller->isRestoringColumns());
}

TEST_F(TuckingTest, BringingThePilesBackBeforeTheTuckEndsLeavesThemOnScreen)
{
    const QUuid id = show();
    controller->hideColumns();
    // 0.1 s is still within the slide, and the 0.3 s that follow bring the total to 0.4 s, past
    // the 0.27 s after which a finished tuck has its panels out.
    rig.clock->advance(0.1);
    controller->showColumns();
    rig.clock->advance(0.3); // the tuck's order-out falls due
    EXPECT_TRUE(pileOf()->panel().isOrderedFront()) << "a restored pile is not ordered out by the tuck before";
    EXPECT_NE(deadline(id), std::nullopt) << "and it counts down where it can be seen";
}

TEST_F(TuckingTest, ANewCaptureAClosedPileAndCloseAllEachEndTheTuck)
{
    rig.reduceMotion = true;
    show();
    controller->hideColumns();
    EXPECT_FALSE(pileOf()->panel().isOrderedFront()) << "with reduce motion the panel goes at once";
    show();
    EXPECT_FALSE(controller->columnsHidden()) << "a new card brings the piles back";
    EXPECT_EQ(controller->restorePill(1), nullptr);

    controller->hideColumns();
    // The loop runs over a copy of the list, since each removal changes the pile's own.
    for (const auto& c : std::vector(pileOf()->pile().cards()))
        controller->remove(c->id);
    EXPECT_EQ(controller->restorePill(1), nullptr) << "a display without cards keeps no pill";

    show();
    controller->hideColumns();
    controller->dismissAll();
    EXPECT_FALSE(controller->columnsHidden());
    EXPECT_EQ(controller->restorePill(1), nullptr);
}

TEST_F(TuckingTest, ACaptureStepsThePanelsTowardsTheirEdgeAndBack)
{
    for (const auto corner : {PreviewPosition::bottomRight, PreviewPosition::topLeft}) {
        SCOPED_TRACE(rawValue(corner).toStdString());
        rig.defaults().set(PreferenceKeys::previewPosition, rawValue(corner));
        show();
        PilePanel& panel = pileOf()->panel();
        controller->setHiddenForCapture(true);
        // Offsets grow downwards, so a pile at the top moves by -14 and one at the bottom by 14,
        // each towards its own edge.
        const double aside = isTop(corner) ? -14 : 14;
        EXPECT_TRUE(TestSupport::waitUntil([&] { return panel.alpha() == 0 && panel.contentOffset() == aside; }, 10000))
            << panel.alpha() << " " << panel.contentOffset();
        // A panel at alpha 0 is still there, so it must also let the pointer through while the
        // capture is made.
        EXPECT_TRUE(panel.ignoresMouseEvents());
        controller->setHiddenForCapture(false);
        EXPECT_TRUE(TestSupport::waitUntil([&] { return panel.alpha() == 1 && panel.contentOffset() == 0; }, 10000))
            << panel.alpha() << " " << panel.contentOffset();
        controller->dismissAll();
        // Lets the dismissal finish, so the next corner starts without this round's pile.
        rig.clock->advance(3);
    }
}

} // namespace
