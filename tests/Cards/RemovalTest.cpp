/*
 * Checks what happens when cards leave: by removal, by close-all or by being pushed out. A pile
 * drops the card and completes the call at once, while its panel keeps its size or stays on screen
 * for 0.7 s so that the card can animate away. The tests therefore look just before and just after
 * that moment on the manual clock. With reduced motion the same changes come without the wait.
 * Editors, hover and freeze state kept for a card must go with it, whichever way it ends.
 */
#include "CardTestSupport.h"
#include "common/TestSupport.h"

#include "QuickAccess/Cards/PreviewCardView.h"
#include "QuickAccess/Cards/QuickAccessColumnView.h"

namespace {

using RemovalTest = CardControllerTest;

TEST_F(RemovalTest, TheLastCardEndsItsPileAtOnceAndThePanelGoesAfterTheSettle)
{
    const QUuid id = show();
    PileHost* ending = pileOf();
    bool completed = false;
    controller->remove(id, [&] { completed = true; });
    // The completion has run before remove returns; it does not wait for the animation.
    EXPECT_TRUE(completed);
    EXPECT_TRUE(controller->hosts().empty());
    EXPECT_TRUE(ending->panel().isOrderedFront()); // while the card animates away

    rig.clock->advance(0.3);
    // The ending pile is not revived. The new card gets a host of its own even though the old
    // panel is still in front.
    const QUuid next = show(); // within the 0.7 s: another host
    ASSERT_NE(pileOf(), nullptr);
    EXPECT_NE(pileOf(), ending);
    EXPECT_TRUE(pileOf()->pile().contains(next));

    // 0.3 + 0.39 = 0.69 s leaves the panel untouched; the next 0.02 s crosses 0.7 s.
    rig.clock->advance(0.39);
    EXPECT_DOUBLE_EQ(ending->panel().alpha(), 1);
    rig.clock->advance(0.02);
    // Ordered out, and kept as the spare for the next display that needs one: invisible and
    // letting every click through.
    EXPECT_EQ(controller->spareHost(), ending);
    EXPECT_LT(ending->panel().alpha(), 0.01);
    EXPECT_TRUE(ending->panel().ignoresMouseEvents());
}

TEST_F(RemovalTest, RemovingOneOfSeveralShrinksThePanelOnlyOnceTheCardsHaveSettled)
{
    const QUuid a = show();
    const QUuid b = show();
    show();
    PileHost* host = pileOf();
    // Three cards need 240 + 2 x 164 = 568, two need 404 and one needs 240.
    EXPECT_DOUBLE_EQ(host->panel().frame().height(), 568);
    std::vector<QString> order;
    controller->remove(b, [&] { order.push_back(QStringLiteral("completion")); });
    EXPECT_EQ(order.size(), 1u);
    EXPECT_FALSE(host->pile().contains(b));
    EXPECT_DOUBLE_EQ(host->panel().frame().height(), 568);
    rig.clock->advance(0.69);
    EXPECT_DOUBLE_EQ(host->panel().frame().height(), 568);
    rig.clock->advance(0.02);
    EXPECT_DOUBLE_EQ(host->panel().frame().height(), 404);

    // A capture arriving within the settle: the shrink counts it.
    controller->remove(a);
    // The new card arrives 0.3 s into the settle, and at 0.8 s the panel is sized for the two
    // cards then held. A height fixed at the moment of removal would have been 240, for one card.
    rig.clock->advance(0.3);
    show();
    rig.clock->advance(0.5);
    EXPECT_DOUBLE_EQ(host->panel().frame().height(), 404);
    EXPECT_EQ(host->pile().cards().size(), 2u);
}

TEST_F(RemovalTest, AClosingCardSlidesOffTheScreenNotJustOutOfItsPanel)
{
    for (const PreviewPosition corner : {PreviewPosition::bottomRight, PreviewPosition::bottomLeft}) {
        SCOPED_TRACE(qPrintable(rawValue(corner)));
        CardRig::defaults().set(PreferenceKeys::previewPosition, rawValue(corner));
        // The corner is stored before the controller is built, so each pass starts with its own
        // corner.
        controller = std::make_unique<QuickAccessController>(rig.environment());
        const QUuid staying = show();
        const QUuid closing = show();
        // The entrance has to be over, or the positions recorded as the resting ones would still
        // be moving.
        rig.clock->advance(2); // both in place
        PileHost* host = pileOf();
        ASSERT_NE(host, nullptr);
        const QRect rest = host->panel().geometry();
        const QRect screen(0, 0, 1440, 900); // the display, in root coordinates
        // There must be a gap between the panel and the screen edge; without one the window could
        // not be seen to grow.
        ASSERT_GT(isLeft(corner) ? rest.left() - screen.left() : screen.right() - rest.right(), 0);
        // Taken from the card that stays: if the window grew without shifting its contents back,
        // this global position would jump.
        const int cardX = host->panel().column().cardView(staying)->mapToGlobal(QPoint(0, 0)).x();

        controller->remove(closing);
        // While it slides, the window reaches the screen's edge; the cards stay where they were.
        const QRect sliding = host->panel().geometry();
        EXPECT_EQ(isLeft(corner) ? sliding.left() : sliding.right(), isLeft(corner) ? screen.left() : screen.right());
        EXPECT_EQ(sliding.top(), rest.top());
        EXPECT_EQ(host->panel().column().cardView(staying)->mapToGlobal(QPoint(0, 0)).x(), cardX);
        // The panel's own frame still names its resting place, so it now lies inside the wider
        // window. At a left corner it starts further in by the width gained; at a right corner the
        // window grows the other way and the offset is zero.
        EXPECT_EQ(host->panel().toLocal(host->panel().frame()).topLeft().toPoint(), rest.topLeft() - sliding.topLeft());

        rig.clock->advance(2);
        // The slide may end later than the manual clock says, so this waits in real time, for at
        // most 5 s.
        ASSERT_TRUE(TestSupport::waitUntil([&] { return !host->panel().column().isLeaving(); }, 5000));
        EXPECT_EQ(host->panel().geometry().width(), rest.width()) << "back to its frame once the card has gone";
        controller.reset();
    }
}

TEST_F(RemovalTest, WithReduceMotionThePanelShrinksOrGoesAtOnce)
{
    // No clock is advanced in this test, so each result has to be there as soon as remove returns.
    rig.reduceMotion = true;
    const QUuid a = show();
    const QUuid b = show();
    PileHost* host = pileOf();
    controller->remove(a);
    EXPECT_DOUBLE_EQ(host->panel().frame().height(), 240);
    controller->remove(b);
    EXPECT_FALSE(host->panel().isOrderedFront() && host->panel().alpha() == 1);
    EXPECT_EQ(controller->spareHost(), host);
}

TEST_F(RemovalTest, RemovingACardClearsWhatWasKeptForIt)
{
    rig.reduceMotion = true;
    const QUuid id = show();
    const QUuid other = show();
    // Hover, editing and freeze are all set on the same card first, so that each has something to
    // clear.
    pileOf()->pile().onHoveredCardChanged(id);
    controller->setCardEditing(id, true);
    controller->toggleFreeze(id);
    // Counted just before the removal, because the steps above may have disarmed the peek already.
    const int disarmed = rig.peek.disarms;
    controller->remove(id);
    EXPECT_FALSE(controller->hoveredCardID());
    EXPECT_EQ(rig.peek.disarms, disarmed + 1);
    EXPECT_FALSE(controller->editingCards().contains(id));
    EXPECT_FALSE(controller->frozenCards().contains(id));
    // The whole list is compared, which also shows that the other card's editor was left alone.
    EXPECT_EQ(rig.editors.closed, std::vector<QUuid>{id}); // closed without committing
    EXPECT_FALSE(controller->liveCardIDs().contains(id));
    EXPECT_TRUE(pileOf()->pile().contains(other));

    // An id no pile holds: still completed, its editor still closed.
    const QUuid stranger = QUuid::createUuid();
    bool completed = false;
    controller->remove(stranger, [&] { completed = true; });
    EXPECT_TRUE(completed);
    EXPECT_EQ(rig.editors.closed.back(), stranger);
}

TEST_F(RemovalTest, CloseAllFadesEveryPileClosesTheirEditorsAndPreparesASpareAgain)
{
    rig.displays.append(CardRig::display(2, Platform::Rect(1440, 0, 1280, 800), false));
    rig.clock->advance(2); // the spare made at start is ready, and the first pile takes it
    const QUuid first = show();
    CaptureResult onSecond = rig.capture();
    onSecond.displayID = 2;
    const QUuid second = show(onSecond);
    controller->setCardEditing(second, true);
    PileHost* one = pileOf(1);
    PileHost* two = pileOf(2);
    // Guarded pointers, because a panel may be deleted once its fade ends; they then turn null
    // instead of dangling.
    const QPointer<PilePanel> panels[] = {&one->panel(), &two->panel()};
    // Lets both entrances finish, so that only the fade is measured below.
    rig.clock->advance(PilePanel::entranceDuration() + 0.1);

    controller->dismissAll();
    EXPECT_TRUE(controller->hosts().empty());
    EXPECT_TRUE(controller->liveCardIDs().isEmpty());
    EXPECT_TRUE(controller->editingCards().isEmpty());
    // The first card was never marked as being edited, and its editor is closed all the same.
    EXPECT_NE(std::find(rig.editors.closed.begin(), rig.editors.closed.end(), first), rig.editors.closed.end());
    EXPECT_NE(std::find(rig.editors.closed.begin(), rig.editors.closed.end(), second), rig.editors.closed.end());
    EXPECT_EQ(controller->spareHost(), nullptr);

    // One check falls 0.01 s before the fade ends and the next 0.01 s after. By then a panel may
    // be ordered out or already gone; both count.
    rig.clock->advance(QuickAccessController::fadeOutSeconds - 0.01);
    for (const auto& panel : panels)
        EXPECT_TRUE(panel && panel->isOrderedFront()); // fading together
    rig.clock->advance(0.02);
    for (const auto& panel : panels)
        EXPECT_TRUE(!panel || !panel->isOrderedFront());
    rig.clock->advance(2 + 0.9);
    // Neither faded host is reused; the spare comes later and is a new one.
    ASSERT_NE(controller->spareHost(), nullptr);
    EXPECT_NE(controller->spareHost(), one);
    EXPECT_NE(controller->spareHost(), two);
}

// Whatever ends a card also ends its freeze, so the same capture shown again counts down.
TEST_F(RemovalTest, AFrozenCardEndedByCloseAllOrEvictionCountsDownWhenShownAgain)
{
    // Lets each case begin and end without settle times in between.
    rig.reduceMotion = true;
    struct Case {
        const char* what;
        std::function<void(QuickAccessController&, CardRig&)> end;
    };
    const Case cases[] = {
        {"close all", [](QuickAccessController& c, CardRig&) { c.dismissAll(); }},
        {"pushed out by newer captures",
         [](QuickAccessController& c, CardRig& r) {
             // Four newer captures are enough to push the frozen card out, which the check after
             // the call confirms.
             for (int i = 0; i < 4; ++i)
                 r.show(c, r.capture());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the cards left by the previous case, so the number needed to evict stays the
        // same.
        controller->dismissAll();
        // The same capture is shown twice, and freezes are kept by capture id, so one left behind
        // would apply to the second card.
        const CaptureResult capture = rig.capture();
        show(capture);
        controller->toggleFreeze(capture.id);
        c.end(*controller, rig);
        ASSERT_EQ(card(capture.id), nullptr);
        EXPECT_FALSE(controller->frozenCards().contains(capture.id));

        show(capture);
        ASSERT_NE(card(capture.id), nullptr);
        EXPECT_FALSE(card(capture.id)->isFrozen);
        EXPECT_EQ(deadline(capture.id), in(5));
    }
}

} // namespace
