/*
 * Checks what becomes of a card's state when its image is replaced, when a capture is copied and
 * when the capture's own file arrives. An upgrade puts a new card object into the pile under the
 * same id, so the tests look cards up by id again after each step. The copied mark is shared by
 * the piles of all displays, which is why one test needs two of them.
 */
#include "CardTestSupport.h"

#include "common/TestSupport.h"

#include <QPromise>
#include <QSignalSpy>

namespace {

struct CopiesTest : CardControllerTest {
    void SetUp() override
    {
        rig.reduceMotion = true;
        CardControllerTest::SetUp();
    }
};

TEST_F(CopiesTest, AnUpgradeKeepsTheCardsPlaceFileCopyMarkEditingAndFreeze)
{
    struct Case {
        const char* what;
        std::function<void(QuickAccessController&, const QUuid&)> before;
        bool editing;
        bool frozen;
    };
    const Case cases[] = {
        {"plain", [](QuickAccessController&, const QUuid&) {}, false, false},
        {"saved and copied",
         [](QuickAccessController& c, const QUuid& id) {
             c.hostForCard(id)->pile().setSavedURL(QStringLiteral("/saves/a.png"), id);
             c.markCopied(id);
         },
         false, false},
        {"open in the editor", [](QuickAccessController& c, const QUuid& id) { c.setCardEditing(id, true); }, true, false},
        {"frozen", [](QuickAccessController& c, const QUuid& id) { c.toggleFreeze(id); }, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the cards of the round before, which would otherwise stand at the front of the
        // pile and break the check of the card's place.
        controller->dismissAll();
        const CaptureResult quick = rig.capture(Qt::gray);
        show(quick);
        // A second card behind the first gives the place a meaning: a replacement that was merely
        // appended would end up last.
        show();
        c.before(*controller, quick.id);
        const auto old = card(quick.id);
        // One second passes so that a deadline five seconds ahead proves a fresh countdown. One
        // carried over would have four left.
        rig.clock->advance(1);

        CaptureResult full = quick;
        full.image = rig.capture(Qt::blue, QSize(800, 600)).image;
        controller->upgradeCardImage(quick.id, full, std::nullopt);
        const auto now = card(quick.id);
        ASSERT_NE(now, old);
        // Equal cache keys mean that the card shares the data of the full image, and not merely
        // that the pictures look alike.
        EXPECT_EQ(now->image.pixelsNow().cacheKey(), full.image.cacheKey());
        EXPECT_EQ(pileOf()->pile().cards().front(), now); // its place
        EXPECT_EQ(now->savedURL, old->savedURL);
        EXPECT_EQ(now->didCopyToClipboard, old->didCopyToClipboard);
        EXPECT_EQ(now->copyGeneration, old->copyGeneration);
        EXPECT_EQ(now->isEditing, c.editing);
        EXPECT_EQ(now->isFrozen, c.frozen);
        if (c.editing || c.frozen)
            EXPECT_EQ(now->deadline, std::nullopt);
        else
            EXPECT_EQ(now->deadline, in(5));
    }

    // A card the user has closed: nothing.
    const CaptureResult gone = rig.capture();
    show(gone);
    controller->remove(gone.id);
    controller->upgradeCardImage(gone.id, rig.capture(), std::nullopt);
    EXPECT_FALSE(controller->liveCardIDs().contains(gone.id));
}

TEST_F(CopiesTest, OneCardOfAllPilesIsTheCopiedOne)
{
    rig.displays.append(CardRig::display(2, Platform::Rect(1440, 0, 1280, 800), false));
    const QUuid a = show();
    CaptureResult onSecond = rig.capture();
    onSecond.displayID = 2;
    const QUuid b = show(onSecond);

    controller->markCopied(a);
    controller->markCopied(b);
    EXPECT_FALSE(card(a)->didCopyToClipboard);
    // Losing the mark leaves the generation alone. It goes up with each copy of that card, so
    // copying the same card again can be noticed although the mark stays set.
    EXPECT_EQ(card(a)->copyGeneration, 1);
    EXPECT_TRUE(card(b)->didCopyToClipboard);
    controller->markCopied(b);
    EXPECT_EQ(card(b)->copyGeneration, 2);

    // A history capture without a card: every card loses the mark, and a pile that had none
    // says nothing.
    QSignalSpy first(&pileOf(1)->pile(), &QuickAccessPile::changed);
    QSignalSpy second(&pileOf(2)->pile(), &QuickAccessPile::changed);
    controller->markCopied(QUuid::createUuid());
    EXPECT_FALSE(card(b)->didCopyToClipboard);
    EXPECT_EQ(first.count(), 0);
    EXPECT_EQ(second.count(), 1);
}

TEST_F(CopiesTest, TheCapturesOwnSaveBecomesTheCardsFile)
{
    QPromise<std::optional<QString>> save;
    save.start();
    const QUuid id = show();
    // Attached while the promise is still open, so the file reaches a card that is already
    // showing.
    controller->attachCaptureSave(save.future(), id);
    save.addResult(QStringLiteral("/saves/capture.png"));
    save.finish();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return card(id)->savedURL.has_value(); }));
    EXPECT_EQ(card(id)->savedURL, QStringLiteral("/saves/capture.png"));
}

} // namespace
