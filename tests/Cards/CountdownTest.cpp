/*
 * Checks when a card's countdown runs, stops, starts afresh and closes the card, and what happens
 * when closing has to save first. The rig's clock drives the timers, so a test advances it and
 * then compares the deadline, the total and the host's timer. Holding a card drops its countdown
 * and letting go starts a full one, whereas hiding for a capture only stops the timers and keeps
 * the deadline. With the action that saves first, a card closes once it has a file and is frozen
 * if it gets none.
 */
#include "CardTestSupport.h"

#include "common/TestSupport.h"

#include <QPromise>

namespace {

struct CountdownTest : CardControllerTest {
    void SetUp() override
    {
        rig.reduceMotion = true; // no entrance, whose end restarts the countdowns
        CardControllerTest::SetUp();
    }

    // All three have to agree: a timer left behind would still close a card that shows no
    // countdown, and a deadline left behind would show one that does not run.
    void expectHeld(const QUuid& id)
    {
        EXPECT_EQ(deadline(id), std::nullopt);
        EXPECT_EQ(card(id)->countdownTotal, 0);
        EXPECT_FALSE(controller->hostForCard(id)->timers.contains(id));
    }
    // `left` of a countdown of `total` seconds (the same by default).
    void expectRunning(const QUuid& id, double left, std::optional<double> total = std::nullopt)
    {
        // Left and total differ once time has passed: one second into a five-second countdown
        // gives left 4 and total 5.
        EXPECT_EQ(deadline(id), in(left));
        EXPECT_EQ(card(id)->countdownTotal, total.value_or(left));
        EXPECT_TRUE(controller->hostForCard(id)->timers.contains(id));
    }
};

TEST_F(CountdownTest, WhateverHoldsACardStopsItsCountdownAndLettingGoStartsAFullOne)
{
    using Controller = QuickAccessController;
    struct Case {
        const char* what;
        // Each hold is undone by the release of the same case. The pointer cases call the pile's
        // callback directly, which is the way the views report it.
        std::function<void(Controller&, PileHost&, const QUuid&)> hold;
        std::function<void(Controller&, PileHost&, const QUuid&)> release;
    };
    const Case cases[] = {
        {"editing", [](Controller& c, PileHost&, const QUuid& id) { c.setCardEditing(id, true); },
         [](Controller& c, PileHost&, const QUuid& id) { c.setCardEditing(id, false); }},
        {"frozen", [](Controller& c, PileHost&, const QUuid& id) { c.toggleFreeze(id); },
         [](Controller& c, PileHost&, const QUuid& id) { c.toggleFreeze(id); }},
        {"pointer over the pile", [](Controller&, PileHost& h, const QUuid&) { h.pile().onHoverChanged(true); },
         [](Controller&, PileHost& h, const QUuid&) { h.pile().onHoverChanged(false); }},
        {"first run", [](Controller& c, PileHost&, const QUuid&) { c.holdCountdowns(Controller::CountdownHold::onboarding, true); },
         [](Controller& c, PileHost&, const QUuid&) { c.holdCountdowns(Controller::CountdownHold::onboarding, false); }},
        {"until dismissed", [](Controller&, PileHost&, const QUuid&) { CardRig::setDuration(-1); },
         [](Controller&, PileHost&, const QUuid&) { CardRig::setDuration(5); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QUuid id = show();
        PileHost& host = *controller->hostForCard(id);
        // Two seconds are used up first, so that the full five after the release cannot be
        // mistaken for the three that were left.
        rig.clock->advance(2);
        c.hold(*controller, host, id);
        expectHeld(id);
        // Twice the countdown's length: a timer that was not really stopped would have closed the
        // card by now.
        rig.clock->advance(10);
        ASSERT_NE(card(id), nullptr);
        c.release(*controller, host, id);
        expectRunning(id, 5);
        controller->remove(id);
    }
}

TEST_F(CountdownTest, AfterACaptureTheCountdownRunsOnFromWhereItStopped)
{
    const QUuid id = show();
    rig.clock->advance(2);
    controller->setHiddenForCapture(true);
    // Unlike a hold, this takes away only the timers; the deadline stays on the card.
    EXPECT_TRUE(pileOf()->timers.isEmpty());
    EXPECT_EQ(deadline(id), in(3)); // the ring keeps its place
    rig.clock->advance(1);
    controller->setHiddenForCapture(false);
    // The deadline is a fixed moment, so the second spent hidden counts: 5 − 2 − 1 = 2 are left,
    // of a total that is still 5.
    EXPECT_EQ(deadline(id), in(2));
    EXPECT_EQ(card(id)->countdownTotal, 5);
    // Stops just short of the two seconds left, and the next step goes just past them, which pins
    // the moment of closing.
    rig.clock->advance(1.9);
    EXPECT_NE(card(id), nullptr);
    rig.clock->advance(0.2);
    EXPECT_EQ(card(id), nullptr);

    // A capture that outlasts the countdown: a fresh one, not a close at once.
    const QUuid other = show();
    rig.clock->advance(2);
    controller->setHiddenForCapture(true);
    // 2 + 4 = 6 seconds have passed, so the five-second deadline is over by the time the card
    // comes back.
    rig.clock->advance(4);
    controller->setHiddenForCapture(false);
    expectRunning(other, 5);
}

TEST_F(CountdownTest, ZeroClosesOnTheNextTurnAndUntilDismissedNeverCountsDown)
{
    CardRig::setDuration(0);
    const QUuid quick = controller->present(CardRig::presentation(rig.capture()));
    // Advancing by nothing runs what is already due. The card is closed then and not within
    // present(), so the caller still gets the id of a card that was shown.
    rig.clock->advance(0);
    EXPECT_FALSE(controller->liveCardIDs().contains(quick));

    CardRig::setDuration(-1);
    const QUuid kept = show();
    expectHeld(kept);
    // There is nothing to freeze when the card does not count down. The answer follows the current
    // setting, as the same card says yes after the change below.
    EXPECT_FALSE(card(kept)->actions.canFreeze());
    CardRig::setDuration(0);
    EXPECT_TRUE(card(kept)->actions.canFreeze());
}

TEST_F(CountdownTest, OnlyAChangedDurationOrAutoCloseActionRestartsTheCountdowns)
{
    const QUuid id = show();
    rig.clock->advance(1);
    CardRig::defaults().set(PreferenceKeys::jpegQuality, 0.5);
    // This write and the next leave the action and the duration as they are, and the one above
    // concerns another setting. None of them may restart the countdown, hence 4 of 5 seconds.
    CardRig::defaults().set(PreferenceKeys::previewAutoCloseAction, QStringLiteral("justClose"));
    CardRig::setDuration(5);
    expectRunning(id, 4, 5);
    CardRig::setDuration(10);
    expectRunning(id, 10);
    rig.clock->advance(1);
    CardRig::defaults().set(PreferenceKeys::previewAutoCloseAction, QStringLiteral("saveAndClose"));
    // A second has passed since the duration changed, so a countdown that was not restarted would
    // have 9 left.
    expectRunning(id, 10);
}

TEST_F(CountdownTest, OnlyTheFirstHoldAndTheLastReleaseAct)
{
    using Hold = QuickAccessController::CountdownHold;
    const QUuid id = show();
    controller->holdCountdowns(Hold::onboarding, true);
    expectHeld(id);
    controller->holdCountdowns(Hold::peek, true);
    // Onboarding is released but peek still holds, so the card stays held. Holds are kept by their
    // reason, and the last one to go starts the countdowns.
    controller->holdCountdowns(Hold::onboarding, false);
    expectHeld(id);
    // If holds were merely counted, this second release would use up the one that belongs to peek.
    controller->holdCountdowns(Hold::onboarding, false); // not there: nothing
    expectHeld(id);
    rig.clock->advance(3);
    controller->holdCountdowns(Hold::peek, false);
    expectRunning(id, 5);
}

TEST_F(CountdownTest, AFrozenCardStaysFrozenWhenThePointerLeavesItsPile)
{
    const QUuid id = show();
    const QUuid other = show();
    controller->toggleFreeze(id);
    EXPECT_TRUE(card(id)->isFrozen);
    expectHeld(id);
    pileOf()->pile().onHoverChanged(true);
    // The pointer leaving restarts the countdowns of the pile, as the other card shows, but a
    // frozen card has its own reason to be held and is passed over.
    pileOf()->pile().onHoverChanged(false);
    expectHeld(id);
    expectRunning(other, 5);
    controller->toggleFreeze(id);
    EXPECT_FALSE(card(id)->isFrozen);
    expectRunning(id, 5);
}

// Sets the action that writes a card's file before closing it, so the end of a countdown can now
// fail or have to wait.
struct SaveFirstTest : CountdownTest {
    void SetUp() override
    {
        CountdownTest::SetUp();
        CardRig::defaults().set(PreferenceKeys::previewAutoCloseAction, QStringLiteral("saveAndClose"));
    }
};

TEST_F(SaveFirstTest, ASavedOrSaveableCardClosesAndSaysWhere)
{
    auto saved = CardRig::presentation(rig.capture());
    saved.savedFile = QStringLiteral("/saves/earlier.png");
    const QUuid already = controller->present(saved);
    const QUuid fresh = show();
    rig.clock->advance(5);
    EXPECT_EQ(card(already), nullptr);
    EXPECT_EQ(card(fresh), nullptr);
    EXPECT_EQ(rig.saves, 1); // only the card without a file was written
    ASSERT_EQ(rig.savedToasts.size(), 2u);
    // The toasts come in the order the cards were shown, and the card that already had a file
    // names that file without writing another.
    EXPECT_EQ(rig.savedToasts[0].text, QStringLiteral("/saves/earlier.png"));
    EXPECT_EQ(rig.savedToasts[1].text, QStringLiteral("/saves/1.png"));
    EXPECT_EQ(rig.savedToasts[1].display, DisplayId(1));
    EXPECT_TRUE(rig.failedToasts.empty());
}

// A card whose capture could not be saved is never dropped by its countdown.
TEST_F(SaveFirstTest, ACardThatGetsNoFileStaysFrozenAndTheToastSaysWhy)
{
    for (const QString& why : {QStringLiteral("The folder “/media/gone” could not be created: No such device."),
                              QStringLiteral("No space left on device")}) {
        SCOPED_TRACE(why.toStdString());
        // The rig lives through both rounds, so the failures of the first would spoil the count in
        // the second.
        rig.failedToasts.clear();
        rig.saveOutcome = [why] { return CaptureCard::SaveOutcome{std::nullopt, why}; };
        const QUuid id = show();
        rig.clock->advance(5.1);
        ASSERT_NE(card(id), nullptr);
        // Freezing is what keeps the card: its countdown has ended, and no later restart for the
        // pile may bring it back.
        EXPECT_TRUE(card(id)->isFrozen);
        EXPECT_TRUE(controller->frozenCards().contains(id));
        expectHeld(id);
        ASSERT_EQ(rig.failedToasts.size(), 1u);
        EXPECT_EQ(rig.failedToasts[0].text, why);
        EXPECT_TRUE(rig.savedToasts.empty());
        // A long wait shows that the save is not tried again by a later countdown that would then
        // drop the card.
        rig.clock->advance(60);
        EXPECT_NE(card(id), nullptr);
        controller->remove(id); // closing is the user's choice
        EXPECT_EQ(card(id), nullptr);
    }
}

TEST_F(SaveFirstTest, ACardWaitsForItsCapturesOwnSave)
{
    struct Case {
        const char* what;
        // What the capture's own save delivers at the end; empty means that it finished without
        // writing a file.
        std::optional<QString> captureSave;
        // Decides whether the card's own save succeeds, which matters only when the capture's save
        // wrote nothing.
        bool folderWorks;
        bool closes;
    };
    const Case cases[] = {
        {"the capture's save lands", QStringLiteral("/saves/capture.png"), true, true},
        {"it wrote nothing: the card saves itself", std::nullopt, true, true},
        {"it wrote nothing, and neither can the card", std::nullopt, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rig.saves = 0;
        rig.savedToasts.clear();
        rig.failedToasts.clear();
        rig.saveOutcome = [&c] {
            return c.folderWorks ? CaptureCard::SaveOutcome{QStringLiteral("/saves/card.png"), {}}
                                 : CaptureCard::SaveOutcome{std::nullopt, QStringLiteral("Permission denied")};
        };
        QPromise<std::optional<QString>> save;
        // Started but not finished, the promise keeps the capture's save pending beyond the end of
        // the countdown.
        save.start();
        const QUuid id = controller->present(CardRig::presentation(rig.capture()));
        controller->attachCaptureSave(save.future(), id);
        rig.clock->advance(5.1);
        ASSERT_NE(card(id), nullptr); // waiting, without a countdown
        expectHeld(id);
        // Saving now could write the same capture twice, so the card leaves its own save until the
        // other has ended.
        EXPECT_EQ(rig.saves, 0);

        save.addResult(c.captureSave);
        save.finish();
        // The outcome arrives through the event loop, and either kind of toast marks the end of
        // it, whichever way the case goes.
        ASSERT_TRUE(TestSupport::waitUntil([&] { return !rig.savedToasts.empty() || !rig.failedToasts.empty(); }));
        EXPECT_EQ(card(id) == nullptr, c.closes);
        if (c.closes) {
            ASSERT_EQ(rig.savedToasts.size(), 1u);
            EXPECT_EQ(rig.savedToasts[0].text, c.captureSave.value_or(QStringLiteral("/saves/card.png")));
            // The card writes a file itself only when the capture's save brought none.
            EXPECT_EQ(rig.saves, c.captureSave ? 0 : 1);
        } else {
            EXPECT_TRUE(card(id)->isFrozen);
            ASSERT_EQ(rig.failedToasts.size(), 1u);
            EXPECT_EQ(rig.failedToasts[0].text, QStringLiteral("Permission denied"));
            controller->remove(id);
        }
    }
}

} // namespace
