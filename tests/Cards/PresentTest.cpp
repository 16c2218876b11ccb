/*
 * Presenting a capture happens in two steps, and these tests look at both: the call itself finds
 * or makes the pile, places its panel and returns the id, and the card enters on the clock's next
 * turn, which a zero-length advance runs. What can happen between the two is covered as well, such
 * as the pile ending or being folded into another. Further tests follow a card through its
 * entrance, eviction at the cap, the choice of display, the preview size and the way into the
 * editor.
 */
#include "CardTestSupport.h"

#include "Editor/Window/EditorTooltipController.h"
#include "QuickAccess/Cards/PreviewCardView.h"
#include "QuickAccess/Cards/QuickAccessColumnView.h"
#include "common/TestSupport.h"

#include <QApplication>
#include <QCursor>
#include <QTest>
#include <QWindow>

namespace {

using PresentTest = CardControllerTest;

TEST_F(PresentTest, ACaptureEntersThePileOfItsDisplayOnTheNextTurnAndCountsDown)
{
    EXPECT_TRUE(controller->liveCardIDs().isEmpty());
    const CaptureResult capture = rig.capture();
    const QUuid id = controller->present(CardRig::presentation(capture));
    EXPECT_EQ(id, capture.id);
    PileHost* host = pileOf();
    ASSERT_NE(host, nullptr);
    // The pile is still empty although its panel is already placed and in front: room is made at
    // the call, the card comes a turn later. Code that needs the card must not look for it before
    // then.
    EXPECT_TRUE(host->pile().cards().empty());
    EXPECT_TRUE(controller->liveCardIDs().contains(id)); // on its way, it counts as shown
    // Placed for the card about to come: bottom right of the work area, 12 points in.
    EXPECT_EQ(host->panel().frame(), Platform::Rect(1180, 12, 248, 240));
    // The same frame in Qt's y-down coordinates: 900 - 12 - 240 = 648 for the top edge.
    EXPECT_EQ(host->panel().geometry(), QRect(1180, 648, 248, 240));
    EXPECT_TRUE(host->panel().isOrderedFront());

    rig.clock->advance(0);
    ASSERT_NE(card(id), nullptr);
    EXPECT_EQ(card(id)->deadline, in(5));
    EXPECT_EQ(card(id)->countdownTotal, 5);
    EXPECT_TRUE(host->timers.contains(id));
    rig.clock->advance(5.6); // the countdown starts again once the entrance has settled
    EXPECT_EQ(card(id), nullptr);
}

TEST_F(PresentTest, AKnownIdBringsItsPileForwardAndMakesNoSecondCard)
{
    rig.reduceMotion = true;
    const CaptureResult capture = rig.capture();
    show(capture);
    rig.clock->advance(1);
    // Taking the panel out of sight first makes the later check mean something: only the repeated
    // presentation can have brought it forward again.
    pileOf()->panel().orderOut();

    auto again = CardRig::presentation(capture);
    again.didCopyToClipboard = true;
    EXPECT_EQ(controller->present(again), capture.id);
    rig.clock->advance(0);
    ASSERT_EQ(pileOf()->pile().cards().size(), 1u);
    EXPECT_TRUE(pileOf()->panel().isOrderedFront());
    EXPECT_TRUE(card(capture.id)->didCopyToClipboard);
    // The repeat is not dropped altogether: its copy flag still reaches the existing card and
    // raises the generation to 1.
    EXPECT_EQ(card(capture.id)->copyGeneration, 1);
    EXPECT_EQ(deadline(capture.id), in(4)); // the countdown is not touched

    // Twice before it is in the pile: still one card.
    const CaptureResult other = rig.capture();
    controller->present(CardRig::presentation(other));
    controller->present(CardRig::presentation(other));
    rig.clock->advance(0);
    EXPECT_EQ(pileOf()->pile().cards().size(), 2u);
}

TEST_F(PresentTest, TheSecondOfTwoQuickEntrancesCompletesTheFirstAtOnce)
{
    // The pile, and with it the panel, exists only after the first show, so the reference is taken
    // inside the lambda once the card is in.
    PilePanel& panel = [&]() -> PilePanel& {
        show();
        return pileOf()->panel();
    }();
    const QUuid first = pileOf()->pile().cards().front()->id;
    ASSERT_NE(panel.arriving(), nullptr);
    EXPECT_EQ(panel.arriving()->drawnCards().front()->id, first);
    EXPECT_TRUE(panel.column().isInert());
    // While a card arrives it is drawn by the separate arriving view; the column leaves it out, so
    // it is not drawn twice, and stays inert until the entrance ends.
    EXPECT_TRUE(panel.column().drawnCards().empty());

    rig.clock->advance(0.1);
    const QUuid second = show();
    ASSERT_NE(panel.arriving(), nullptr);
    ASSERT_EQ(panel.arriving()->drawnCards().size(), 1u);
    EXPECT_EQ(panel.arriving()->drawnCards().front()->id, second);
    ASSERT_EQ(panel.column().drawnCards().size(), 1u);
    EXPECT_EQ(panel.column().drawnCards().front()->id, first);

    // The first entrance's timer falls due while the second still runs: it does nothing.
    rig.clock->advance(PilePanel::entranceDuration());
    // The clock stands one full duration past the second entrance's start and 0.1 s more past the
    // first's. Had the first timer been allowed to finish, it would have cut the second entrance
    // short.
    EXPECT_NE(panel.arriving(), nullptr);
    rig.clock->advance(0.1);
    EXPECT_EQ(panel.arriving(), nullptr);
    EXPECT_FALSE(panel.column().isInert());
    EXPECT_EQ(panel.column().drawnCards().size(), 2u);
}

// The pointer rests on a card's Close as the card arrives: when its entrance ends and the
// arriving view hands the card to the column's, nothing moved, so the tooltip stays.
TEST_F(PresentTest, ATooltipOnAnArrivingCardStaysWhenItsEntranceEnds)
{
    // The tooltip controller is shared by the whole process, so its state outlives a test; it is
    // dismissed here and again at the end.
    EditorTooltipController& timing = EditorTooltipController::shared();
    timing.dismiss(); // cold, whatever an earlier test left
    rig.roles->setCompositorPresent(false); // the card stands where it will stay from the start
    const QUuid id = controller->present(CardRig::presentation(rig.capture()));
    PilePanel& panel = pileOf()->panel();
    // The pointer rests where the card's Close disc comes: 24 points into the panel's top left
    // (y up), 18 more to the disc's centre.
    const Platform::Point close(panel.frame().minX() + 24 + 18, panel.frame().maxY() - 24 - 18);
    rig.pointAt(close);
    rig.clock->advance(0);
    ASSERT_NE(panel.arriving(), nullptr);
    ASSERT_EQ(pileOf()->pile().hoveredCardID(), id);
    const QPoint onClose = panel.mapFromGlobal(CardRig::space().toRoot(close).toPoint());
    // The rig's pointer only reaches the card controller. The tooltip follows Qt's own events, so
    // the cursor, an enter event and a mouse move are sent to the real window at the same spot.
    QCursor::setPos(panel.mapToGlobal(onClose));
    QEnterEvent enter{QPointF(onClose), QPointF(onClose), QPointF(panel.mapToGlobal(onClose))};
    QCoreApplication::sendEvent(panel.windowHandle(), &enter);
    QTest::mouseMove(panel.windowHandle(), onClose);
    // The tooltip is a top-level window of its own, found by its title among the visible ones and
    // not among the panel's children.
    const auto closeShows = [] {
        const QWidgetList windows = QApplication::topLevelWidgets();
        return std::any_of(windows.begin(), windows.end(),
                           [](const QWidget* w) { return w->isVisible() && w->windowTitle() == QLatin1String("Close"); });
    };
    // This waits without advancing the rig's clock, so the entrance stays unfinished however long
    // the tooltip takes to appear.
    ASSERT_TRUE(TestSupport::waitUntil(closeShows, 5000)) << "no tooltip on the arriving card";
    const std::optional<QUuid> tip = timing.shownId();

    rig.clock->advance(PilePanel::entranceDuration() + 0.5);
    ASSERT_EQ(panel.arriving(), nullptr) << "the entrance did not end";
    // Comparing ids catches a tooltip that was dropped and shown again for another target, which
    // the visible window alone would not reveal.
    EXPECT_EQ(timing.shownId(), tip) << "the handover took the tooltip away";
    EXPECT_EQ(timing.hoveredId(), tip);
    EXPECT_TRUE(closeShows());
    EXPECT_EQ(pileOf()->pile().hoveredCardID(), id) << "the card lost the pointer";
    timing.dismiss();
}

TEST_F(PresentTest, WithReduceMotionACardArrivesWithoutAnEntrance)
{
    rig.reduceMotion = true;
    show();
    EXPECT_EQ(pileOf()->panel().arriving(), nullptr);
    EXPECT_FALSE(pileOf()->panel().column().isInert());
    // A generation of 0 shows that no entrance was begun at all, not that one began and finished
    // at once.
    EXPECT_EQ(pileOf()->entranceGeneration, 0);
}

TEST_F(PresentTest, ACaptureBeyondTheCapEvictsTheOldestCardAndItsBookkeeping)
{
    rig.reduceMotion = true;
    std::vector<QUuid> ids;
    for (int i = 0; i < 4; ++i)
        ids.push_back(show());
    PileHost* host = pileOf();
    EXPECT_EQ(host->pile().softCap, 4); // 876 points of work area
    // The hover is set through the pile's callback, without the pointer, so the oldest card is
    // both the hovered one and the next to be evicted.
    host->pile().onHoveredCardChanged(ids.front());
    const int disarmed = rig.peek.disarms;

    controller->present(CardRig::presentation(rig.capture()));
    // Checked before the card's turn: one card needs 240 points and each further one 164, so four
    // take 732. Five would need 896, more than the 876 of the work area.
    EXPECT_DOUBLE_EQ(host->panel().frame().height(), 732); // four cards' room, not five
    rig.clock->advance(0);
    ASSERT_EQ(host->pile().cards().size(), 4u);
    EXPECT_FALSE(host->pile().contains(ids.front()));
    EXPECT_FALSE(host->timers.contains(ids.front()));
    EXPECT_FALSE(controller->hoveredCardID());
    // Evicting the hovered card must also disarm the Space peek, exactly once, or Space would act
    // for a card that is gone.
    EXPECT_EQ(rig.peek.disarms, disarmed + 1);
    EXPECT_FALSE(controller->liveCardIDs().contains(ids.front()));
}

TEST_F(PresentTest, WithFollowMouseOffEveryCardGoesToThePrimaryDisplay)
{
    rig.reduceMotion = true;
    rig.displays.append(CardRig::display(2, Platform::Rect(1440, 0, 1280, 800), false));
    CaptureResult onSecond = rig.capture();
    onSecond.displayID = 2;
    const QUuid followed = show(onSecond);
    EXPECT_NE(pileOf(2), nullptr);
    EXPECT_TRUE(pileOf(2)->pile().contains(followed));
    EXPECT_DOUBLE_EQ(pileOf(2)->panel().frame().maxX(), 1440 + 1280 - 12);

    CardRig::defaults().set(PreferenceKeys::previewsFollowMouse, false);
    // A fresh id is needed: with the old one the capture would count as known and only bring its
    // present pile forward on the second display.
    onSecond.id = QUuid::createUuid();
    show(onSecond);
    EXPECT_TRUE(pileOf(1)->pile().contains(onSecond.id));
}

// A card whose pile goes away between presenting and its turn is never lost.
TEST_F(PresentTest, ACardWhosePileClosedBeforeItsTurnGoesIntoTheDisplaysPileAsItIsNow)
{
    const QUuid first = show();
    PileHost* ending = pileOf();
    // Presented while the first pile still stands, this card is bound for it; removing the only
    // card in that pile then ends it before the turn comes.
    const QUuid late = controller->present(CardRig::presentation(rig.capture()));
    controller->remove(first); // the pile ends before the new card's turn
    EXPECT_EQ(pileOf(), nullptr);

    rig.clock->advance(0);
    PileHost* now = pileOf();
    ASSERT_NE(now, nullptr);
    EXPECT_NE(now, ending);
    EXPECT_TRUE(now->pile().contains(late));
    EXPECT_TRUE(now->panel().isOrderedFront());
    EXPECT_TRUE(now->timers.contains(late));
    // Six seconds cover the entrance and the full five-second countdown that starts again after
    // it.
    rig.clock->advance(6);
    EXPECT_EQ(card(late), nullptr); // and it counts down there
}

TEST_F(PresentTest, ACardWhosePileWasFoldedBeforeItsTurnGoesIntoThePileItWasFoldedInto)
{
    rig.reduceMotion = true;
    rig.displays.append(CardRig::display(2, Platform::Rect(1440, 0, 1280, 800), false));
    show();
    CaptureResult onSecond = rig.capture();
    onSecond.displayID = 2;
    show(onSecond);
    CaptureResult late = rig.capture();
    late.displayID = 2;
    // No turn is run before the display goes, so the card is still on its way when the pile it was
    // meant for is folded.
    controller->present(CardRig::presentation(late));
    rig.displays.removeLast(); // the second display goes; its pile folds into the first
    controller->screenParametersChanged();
    EXPECT_EQ(pileOf(2), nullptr);

    rig.clock->advance(0);
    ASSERT_NE(pileOf(1), nullptr);
    // The three are the first display's card, the one folded over from the second and the late
    // one.
    EXPECT_EQ(pileOf(1)->pile().cards().size(), 3u);
    EXPECT_TRUE(pileOf(1)->pile().contains(late.id));
    EXPECT_TRUE(pileOf(1)->timers.contains(late.id));
}

TEST_F(PresentTest, ALargeCaptureGetsAPreviewCoveringTheCardAtTheSharpestDisplaysDensity)
{
    struct Case {
        const char* what;
        double displayScale;
        QSize capture;
        std::optional<QSize> preview;
    };
    // The expected sizes are repeated halvings that still cover the 200 × 142 card at the
    // display's density. At 1x, 2000 pixels halve to 250, as 125 would be too narrow. At 2x the
    // card needs 400 pixels, so halving stops at 500, and a 500-pixel capture gets no preview
    // because 250 would fall short.
    const Case cases[] = {
        {"1x: an eighth of a 2000-pixel capture", 1, QSize(2000, 1420), QSize(250, 178)},
        {"1x: a capture just larger than the card", 1, QSize(500, 900), QSize(250, 450)},
        {"1x: no larger than the card", 1, QSize(250, 150), std::nullopt},
        {"2x: twice as many pixels", 2, QSize(2000, 1420), QSize(500, 355)},
        {"2x: a capture the card shows at its size", 2, QSize(500, 900), std::nullopt},
    };
    rig.reduceMotion = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rig.displays.front().pixelScale = c.displayScale;
        const QUuid id = show(rig.capture(Qt::red, c.capture));
        ASSERT_NE(card(id), nullptr);
        EXPECT_EQ(card(id)->previewImage ? std::optional(card(id)->previewImage->size()) : std::nullopt, c.preview);
        EXPECT_FALSE(card(id)->needsBackdrop);
        // Removing the card leaves the next case with no card from the one before, made at another
        // density.
        controller->remove(id);
    }
}

} // namespace

namespace {

TEST_F(PresentTest, PresentAndEditShowsTheCardThenOpensItInTheEditor)
{
    rig.reduceMotion = true;
    const CaptureResult edited = rig.capture(Qt::blue);
    // The base is a copy of the edited capture with another image, so both carry the same id and
    // the editor can be matched to the card.
    CaptureResult base = edited;
    base.image = rig.capture(Qt::gray).image;
    controller->presentAndEdit(edited, std::nullopt, false, 1, base, {});
    rig.clock->advance(0);
    ASSERT_NE(card(edited.id), nullptr);
    ASSERT_EQ(rig.editors.opened.size(), 1u);
    EXPECT_EQ(rig.editors.opened[0].key, edited.id);
    // Copies of a QImage share their cache key until one is changed, so equal keys show that the
    // base image was handed on, without comparing pixels.
    EXPECT_EQ(rig.editors.opened[0].result.image.cacheKey(), base.image.cacheKey()); // it edits the base
    EXPECT_TRUE(card(edited.id)->isEditing);
    // The countdown holds while the editor is open; its closing callback below gives the card a
    // full one again.
    EXPECT_EQ(deadline(edited.id), std::nullopt);

    rig.editors.opened[0].callbacks->onClosed();
    EXPECT_FALSE(card(edited.id)->isEditing);
    EXPECT_EQ(deadline(edited.id), in(5));

    // No editor comes up: the card does not wait for one.
    rig.editors.opens = false;
    const CaptureResult other = rig.capture();
    controller->presentAndEdit(other, std::nullopt, false, 1, std::nullopt, {});
    rig.clock->advance(0);
    EXPECT_FALSE(card(other.id)->isEditing);
    EXPECT_EQ(deadline(other.id), in(5));
}

} // namespace
