#include "CardTestSupport.h"

#include "QuickAccess/Cards/QuickAccessColumnView.h"

namespace {

using PileHostsTest = CardControllerTest;

TEST_F(PileHostsTest, TheFirstCaptureTakesTheSpareAndAnotherIsPreparedLater)
{
    rig.clock->advance(1);
    EXPECT_EQ(controller->spareHost(), nullptr); // warming up
    rig.clock->advance(0.9);
    PileHost* spare = controller->spareHost();
    ASSERT_NE(spare, nullptr);
    EXPECT_TRUE(spare->pile().cards().empty());
    EXPECT_TRUE(spare->panel().ignoresMouseEvents());

    show();
    EXPECT_EQ(pileOf(), spare);
    EXPECT_EQ(controller->spareHost(), nullptr);
    EXPECT_DOUBLE_EQ(spare->panel().alpha(), 1);
    EXPECT_TRUE(spare->panel().ignoresMouseEvents()) << "the pointer is far from the card";
    const Platform::Rect slot = controller->cardRects(*spare).front();
    rig.pointAt(Platform::Point(slot.midX(), slot.midY()));
    EXPECT_FALSE(spare->panel().ignoresMouseEvents());
    rig.clock->advance(2 + 0.9);
    ASSERT_NE(controller->spareHost(), nullptr);
    EXPECT_NE(controller->spareHost(), spare);
}

// A spare maps at once under a window manager that frames it; its frame takes the pointer until
// it has been given the window's empty input shape. With the pointer resting on a card, the spare
// maps in another corner, whether it is prepared anew or is a pile's host kept after its pile
// ended; with the pointer elsewhere, in the piles' own corner.
TEST_F(PileHostsTest, ASpareMapsInACornerWithoutThePointer)
{
    struct Case {
        const char* name;
        bool keptAfterItsPile; // else prepared anew after a pile took the last one
        bool pointerOnTheCard;
    };
    for (const Case& c : {Case{"prepared, pointer on the card", false, true}, Case{"kept, pointer on the card", true, true},
                          Case{"prepared, pointer away", false, false}, Case{"kept, pointer away", true, false}}) {
        SCOPED_TRACE(c.name);
        controller = std::make_unique<QuickAccessController>(rig.environment());
        const QUuid id = show();
        PileHost* pile = pileOf();
        ASSERT_NE(pile, nullptr);
        const Platform::Rect slot = controller->cardRects(*pile).front();
        const Platform::Point pointer = c.pointerOnTheCard ? Platform::Point(slot.midX(), slot.midY()) : Platform::Point(700, 450);
        rig.pointAt(pointer);
        if (c.keptAfterItsPile) {
            controller->remove(id, [] {});
            rig.clock->advance(0.71);
            ASSERT_EQ(controller->spareHost(), pile);
        } else {
            rig.clock->advance(2 + 0.9);
            ASSERT_NE(controller->spareHost(), nullptr);
        }
        const PileHost& spare = *controller->spareHost();
        EXPECT_TRUE(spare.panel().isOrderedFront());
        EXPECT_FALSE(spare.panel().frame().contains(pointer)) << "the spare maps under the pointer";
        const Platform::DisplayInfo& d = rig.displays.front();
        const auto own = QuickAccessLayout::panelFrame(2, PreviewPosition::bottomRight, d.visibleFrame, QuickAccessLayout::scale(d));
        ASSERT_TRUE(own);
        const bool inOwnCorner = spare.panel().frame().maxX() == own->maxX() && spare.panel().frame().minY() == own->minY();
        EXPECT_EQ(inOwnCorner, !c.pointerOnTheCard) << "the piles' corner is free: the spare waits there";
        controller.reset();
    }
}

TEST_F(PileHostsTest, APrewarmDuringACaptureWaitsUntilItIsOver)
{
    rig.capturing = true;
    rig.clock->advance(5);
    EXPECT_EQ(controller->spareHost(), nullptr);
    rig.capturing = false;
    rig.clock->advance(1 + 0.9);
    EXPECT_NE(controller->spareHost(), nullptr);
}

// Two warm-ups falling due together (one held back by a capture, one asked for by a new pile)
// build one spare between them.
TEST_F(PileHostsTest, OnlyOneSpareIsBuiltWhileOneWarmsUp)
{
    controller.reset();
    int built = 0;
    CardEnvironment env = rig.environment();
    env.registerOwnWindow = [&built](QWidget&) { ++built; };
    controller = std::make_unique<QuickAccessController>(env);
    rig.capturing = true;
    show(); // builds its pile and asks for a spare 2 s later
    ASSERT_EQ(built, 1);
    rig.clock->advance(1.5); // the first warm-up found the capture and waits a second
    rig.capturing = false;
    rig.clock->advance(2);
    EXPECT_NE(controller->spareHost(), nullptr);
    EXPECT_EQ(built, 2) << "the pile's and one spare";
}

TEST_F(PileHostsTest, APileMadeWhileACaptureRunsStaysOutOfSight)
{
    controller->setHiddenForCapture(true);
    show();
    EXPECT_DOUBLE_EQ(pileOf()->panel().alpha(), 0);
    EXPECT_TRUE(pileOf()->panel().ignoresMouseEvents());
    controller->setHiddenForCapture(false);
    EXPECT_FALSE(pileOf()->panel().ignoresMouseEvents());
}

TEST_F(PileHostsTest, ADisplayWithoutAnIdUsesTheMainDisplaysPile)
{
    rig.displays = {CardRig::display(0, Platform::Rect(0, 0, 1440, 900), false),
                    CardRig::display(7, Platform::Rect(1440, 0, 1280, 800), true)};
    CaptureResult unnamed = rig.capture();
    unnamed.displayID = 0;
    show(unnamed);
    EXPECT_NE(pileOf(7), nullptr);
    EXPECT_EQ(pileOf(0), nullptr);
}

TEST_F(PileHostsTest, ThePilesOfAGoneDisplayMoveToThePrimaryOne)
{
    rig.reduceMotion = true;
    rig.displays.append(CardRig::display(2, Platform::Rect(1440, 0, 1280, 800), false));
    rig.displays.append(CardRig::display(3, Platform::Rect(-1280, 0, 1280, 800), false));
    const QUuid onFirst = show();
    CaptureResult second = rig.capture();
    second.displayID = 2;
    show(second);
    CaptureResult third = rig.capture();
    third.displayID = 3;
    show(third);

    rig.displays.removeAt(1); // the second display goes
    controller->screenParametersChanged();
    EXPECT_EQ(pileOf(2), nullptr);
    ASSERT_NE(pileOf(3), nullptr); // the others stay
    EXPECT_TRUE(pileOf(1)->pile().contains(second.id));
    EXPECT_TRUE(pileOf(1)->pile().contains(onFirst));
    EXPECT_EQ(pileOf(1)->panel().frame().height(), 404);

    // With follow-mouse off every pile gathers on the primary display, also on the pass
    // that runs again a little later.
    CardRig::defaults().set(PreferenceKeys::previewsFollowMouse, false);
    rig.displays.append(CardRig::display(2, Platform::Rect(1440, 0, 1280, 800), false));
    controller->screenParametersChanged();
    EXPECT_EQ(controller->hosts().size(), 1u);
    EXPECT_EQ(pileOf(1)->pile().cards().size(), 3u);
    rig.clock->advance(QuickAccessController::rehomeAgain);
    EXPECT_EQ(controller->hosts().size(), 1u);
}

TEST_F(PileHostsTest, ACaptureMakesRoomForItsCardAndGivesItBackWhenNoneComes)
{
    rig.reduceMotion = true;
    show();
    show();
    PileHost* host = pileOf();
    controller->prepareForIncomingCapture(1);
    EXPECT_DOUBLE_EQ(host->panel().frame().height(), 568); // three cards' room
    controller->settleAfterAbandonedCapture();
    EXPECT_DOUBLE_EQ(host->panel().frame().height(), 404);
    show();
    show();
    controller->prepareForIncomingCapture(std::nullopt); // full: no more room than four
    EXPECT_DOUBLE_EQ(host->panel().frame().height(), 732);
}

TEST_F(PileHostsTest, ANewCornerMovesEveryPile)
{
    rig.reduceMotion = true;
    show();
    CardRig::defaults().set(PreferenceKeys::previewPosition, QStringLiteral("topLeft"));
    EXPECT_EQ(pileOf()->panel().frame(), Platform::Rect(12, 624, 248, 240));
    CardRig::defaults().set(PreferenceKeys::previewPosition, QStringLiteral("sideways"));
    EXPECT_EQ(pileOf()->panel().frame(), Platform::Rect(1180, 12, 248, 240));
}

TEST_F(PileHostsTest, APileOnALargeCoarseDisplayDrawsLargerCards)
{
    rig.reduceMotion = true;
    rig.displays[0].frame = Platform::Rect(0, 0, 2560, 1440);
    rig.displays[0].visibleFrame = Platform::Rect(0, 0, 2560, 1416);
    rig.displays[0].physicalSizeMM = {597, 336};
    show();
    EXPECT_NEAR(pileOf()->pile().scale(), 1.09917, 1e-5);
    EXPECT_NEAR(pileOf()->panel().frame().width(), 248 * 1.09917, 1e-3);
    EXPECT_NEAR(controller->cardRects(*pileOf()).front().width(), 200 * 1.09917, 1e-3);
}

// What the panel takes from the window system: with a compositor it is translucent and takes
// the pointer only on its cards; without one it is opaque and cut to the cards' shape.
TEST_F(PileHostsTest, ThePanelTakesThePointerOnlyOnItsCards)
{
    for (const bool compositor : {true, false}) {
        SCOPED_TRACE(compositor ? "compositor" : "no compositor");
        controller->dismissAll();
        rig.roles->setCompositorPresent(compositor);
        rig.clock->advance(3); // no spare built with the other setting is left
        controller = std::make_unique<QuickAccessController>(rig.environment());
        rig.reduceMotion = true;
        show();
        PilePanel& panel = pileOf()->panel();
        EXPECT_EQ(panel.hasCompositor(), compositor);
        const QRect card(24, 24, 200, 142); // the slot, in the panel, y down: inset above, bar below
        const auto input = rig.roles->inputRegion(panel.windowHandle());
        ASSERT_TRUE(input);
        EXPECT_TRUE(input->isEmpty()) << "the pointer is far away: everything passes through";
        EXPECT_EQ(panel.inputShape(), QRegion(card)) << "what takes the pointer once it comes";
        EXPECT_EQ(panel.mask().isEmpty(), compositor);
        if (!compositor) {
            EXPECT_TRUE(panel.mask().contains(card.center()));
            EXPECT_FALSE(panel.mask().contains(QPoint(5, 5)));
            EXPECT_FALSE(panel.mask().contains(card.topLeft())); // rounded
        }
        panel.setIgnoresMouseEvents(true);
        EXPECT_EQ(rig.roles->inputRegion(panel.windowHandle()), QRegion());

        // A panel fading below half is unmapped where it cannot be translucent.
        panel.setAlpha(0.4);
        EXPECT_EQ(panel.isVisible(), compositor);
        panel.setAlpha(1);
        EXPECT_TRUE(panel.isVisible());
    }
}

TEST_F(PileHostsTest, TheFaceShowsTheCardsImageFillingItsSlot)
{
    rig.reduceMotion = true;
    show(rig.capture(Qt::green, QSize(1000, 300))); // far wider than the slot: cut, not letterboxed
    QuickAccessColumnView& column = pileOf()->panel().column();
    ASSERT_EQ(column.drawnCards().size(), 1u);
    const QImage drawn = column.grab().toImage();
    const QRect card(24, 24, 200, 142);
    for (const QPoint p : {card.center(), card.topLeft() + QPoint(100, 4), card.bottomLeft() + QPoint(100, -4)}) {
        SCOPED_TRACE(testing::Message() << p.x() << "," << p.y());
        EXPECT_EQ(drawn.pixelColor(p), QColor(Qt::green));
    }
    EXPECT_EQ(drawn.pixelColor(5, 5).alpha(), 0);
}

} // namespace
