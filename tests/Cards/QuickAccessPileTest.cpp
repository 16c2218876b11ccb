/*
 * Exercises the pile that holds capture cards: eviction, merging, replacing, publishing of changes
 * and the copied flash. Cards are kept oldest first, so the front is the oldest and the back the
 * newest. The fixture hands the pile a manual clock, so a delayed flash step runs when a test
 * advances time and not by itself. Closing a card here merely raises a counter, which lets the
 * flash tests see how often the pile asked for it.
 */
#include "QuickAccess/Cards/QuickAccessPile.h"

#include "common/ManualScheduler.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Fixed UTC times leave the minute as the only thing that decides a card's age.
QDateTime at(int minute) { return QDateTime(QDate(2026, 3, 2), QTime(10, minute), Qt::UTC); }

struct PileTest : testing::Test {
    // Declared before the pile because the pile's initialiser reads it, and members are
    // initialised in order of declaration.
    std::shared_ptr<ManualScheduler> clock = std::make_shared<ManualScheduler>();
    QuickAccessPile pile{clock};
    int closes = 0;

    QuickAccessPile::CardPtr card(int minute = 0)
    {
        CaptureCard::Actions actions;
        actions.onClose = [this] { ++closes; };
        QImage image(4, 4, QImage::Format_RGB32);
        return std::make_shared<CaptureCard>(QUuid::createUuid(), image, 1, at(minute), false, false, actions);
    }

    std::vector<QUuid> ids() const
    {
        std::vector<QUuid> out;
        for (const auto& c : pile.cards())
            out.push_back(c->id);
        return out;
    }
};

TEST_F(PileTest, EvictsTheOldestCardsBeyondItsCapInAgeOrder)
{
    struct Case {
        int cap;
        int before;
        int evicted;
    };
    // With a cap of 2 and four cards held, the new card makes five, so the three oldest go. With a
    // cap of 4 and two held, nothing goes.
    for (const Case c : {Case{4, 4, 1}, Case{2, 4, 3}, Case{4, 2, 0}}) {
        SCOPED_TRACE(testing::Message() << "cap " << c.cap << ", " << c.before << " cards");
        pile.setCards({});
        // The high cap keeps the filling loop from evicting anything. The cap under test is set
        // only after the ids have been read, so that list holds every earlier card.
        pile.softCap = 100;
        for (int i = 0; i < c.before; ++i)
            pile.add(card(i));
        const std::vector<QUuid> before = ids();
        pile.softCap = c.cap;
        const auto newest = card(30);
        const std::vector<QUuid> evicted = pile.add(newest);
        const std::vector<QUuid> oldest(before.begin(), before.begin() + c.evicted);
        EXPECT_EQ(evicted, oldest);
        EXPECT_EQ(int(pile.cards().size()), std::min(c.cap, c.before + 1));
        EXPECT_EQ(pile.cards().back(), newest);
    }
}

TEST_F(PileTest, AbsorbMergesByDateClearsIncomingFlashesAndEvictsTheOldest)
{
    const auto middle = card(1);
    pile.add(middle);
    QSignalSpy published(&pile, &QuickAccessPile::changed);
    EXPECT_TRUE(pile.absorb({}).empty());
    EXPECT_EQ(published.count(), 0);

    const auto early = card(0);
    const auto late = card(2);
    late->copiedFlash = true;
    early->savedFlash = true;
    // The cards are passed newest first, so the order checked next can only come from their dates.
    EXPECT_TRUE(pile.absorb({late, early}).empty());
    EXPECT_EQ(ids(), (std::vector<QUuid>{early->id, middle->id, late->id}));
    EXPECT_FALSE(late->copiedFlash);
    EXPECT_FALSE(early->savedFlash);

    // Three cards are held and a fourth comes in, so a cap of 2 pushes out two, reported oldest
    // first.
    pile.softCap = 2;
    const auto latest = card(3);
    EXPECT_EQ(pile.absorb({latest}), (std::vector<QUuid>{early->id, middle->id}));
    EXPECT_EQ(ids(), (std::vector<QUuid>{late->id, latest->id}));
}

TEST_F(PileTest, ReplaceKeepsThePlaceAndTheCopyGeneration)
{
    const auto first = card(0);
    const auto second = card(1);
    pile.add(first);
    pile.add(second);
    for (int i = 0; i < 3; ++i)
        pile.markCopied(first->id);

    // The rebuilt card shares the first card's id but starts with a copy count of its own; the
    // pile has to carry the 3 over.
    auto rebuilt = std::make_shared<CaptureCard>(first->id, QImage(8, 8, QImage::Format_RGB32), 1, at(0), false, false,
                                                 CaptureCard::Actions{});
    pile.replace(first->id, rebuilt);
    EXPECT_EQ(pile.cards().front(), rebuilt);
    EXPECT_EQ(rebuilt->copyGeneration, 3);

    const auto stranger = card(5);
    // Replacing an id the pile does not hold must not insert the card.
    pile.replace(stranger->id, stranger);
    EXPECT_EQ(ids(), (std::vector<QUuid>{first->id, second->id}));
}

TEST_F(PileTest, ChangeOnlySettersPublishOnlyChanges)
{
    const auto c = card();
    pile.add(c);
    QSignalSpy published(&pile, &QuickAccessPile::changed);
    pile.setDeadline(at(5), 5, c->id);
    pile.setDeadline(at(5), 5, c->id);
    EXPECT_EQ(published.count(), 1);
    pile.setDeadline(at(5), std::nan(""), c->id);
    pile.setDeadline(at(5), std::nan(""), c->id);
    EXPECT_EQ(published.count(), 3); // a total that is not a number never matches
    // False and no URL are what the card already has, and the last id is unknown, so none of these
    // three calls publishes.
    pile.setFrozen(false, c->id);
    pile.setSavedURL(std::nullopt, c->id);
    pile.setFrozen(true, QUuid::createUuid());
    EXPECT_EQ(published.count(), 3);
}

TEST_F(PileTest, MarkCopiedLeavesOneCopiedCardAndStaysQuietWithoutOne)
{
    const auto a = card(0);
    const auto b = card(1);
    pile.add(a);
    pile.add(b);
    a->copyConfirmedInPlace = true;
    pile.markCopied(a->id);
    EXPECT_TRUE(a->didCopyToClipboard);
    EXPECT_EQ(a->copyGeneration, 1);
    EXPECT_FALSE(a->copyConfirmedInPlace);

    pile.markCopied(b->id);
    // The mark moves to the other card, while the count of earlier copies stays.
    EXPECT_FALSE(a->didCopyToClipboard);
    EXPECT_EQ(a->copyGeneration, 1);
    EXPECT_TRUE(b->didCopyToClipboard);

    // A card of another pile: this pile's copied card loses its mark, then nothing is said.
    const QUuid elsewhere = QUuid::createUuid();
    pile.markCopied(elsewhere);
    EXPECT_FALSE(b->didCopyToClipboard);
    QSignalSpy published(&pile, &QuickAccessPile::changed);
    pile.markCopied(elsewhere);
    EXPECT_EQ(published.count(), 0);
}

TEST_F(PileTest, OnlyTheLatestCopiedFlashActs)
{
    const auto c = card();
    pile.add(c);
    // Flashes start at 0 and 0.2 s, and a card closes 0.3 s after its flash. At 0.4 s the first
    // step has passed without effect, and at 0.5 s the second one closes the card, once.
    pile.flashCopied(c->id);
    clock->advance(0.2);
    pile.flashCopied(c->id);
    clock->advance(0.2); // the first flash's step is due and does nothing
    EXPECT_EQ(closes, 0);
    clock->advance(0.1);
    EXPECT_EQ(closes, 1);
    clock->advance(2);
    EXPECT_EQ(closes, 1);
}

TEST_F(PileTest, ACardClosedDuringItsFlashIsLeftAlone)
{
    const auto c = card();
    pile.add(c);
    pile.flashCopied(c->id);
    pile.remove(c->id);
    clock->advance(2);
    EXPECT_EQ(closes, 0);
    // Removing the card also puts its flash count back to 0.
    EXPECT_EQ(pile.flashGeneration(c->id), 0);
}

TEST_F(PileTest, AFrozenCardCopiedWithItsPillStaysAndItsFlashClearsAfterOnePointOneSeconds)
{
    const auto c = card();
    pile.add(c);
    c->isFrozen = true;
    // A frozen card is not closed by its flash; the copy is confirmed on the card itself, and that
    // confirmation outlasts the flash.
    pile.flashCopied(c->id);
    EXPECT_TRUE(c->copiedFlash);
    EXPECT_TRUE(c->copyConfirmedInPlace);
    clock->advance(1.05);
    EXPECT_TRUE(c->copiedFlash);
    clock->advance(0.1);
    EXPECT_FALSE(c->copiedFlash);
    EXPECT_TRUE(c->copyConfirmedInPlace);
    EXPECT_EQ(closes, 0);

    // A new flash during the revert makes the old revert do nothing.
    pile.flashCopied(c->id);
    // The flashes start 0.5 s apart, so their reverts fall due at 1.1 and 1.6 s. The checks at 1.2
    // and 1.7 s lie just after each.
    clock->advance(0.5);
    pile.flashCopied(c->id);
    clock->advance(0.7); // the earlier flash's revert falls due here and is stale
    EXPECT_TRUE(c->copiedFlash);
    clock->advance(0.5);
    EXPECT_FALSE(c->copiedFlash);
}

} // namespace
