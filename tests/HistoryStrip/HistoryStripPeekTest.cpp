/*
 * Exercises HistoryStripPeek, which arms Space for a hovered card, decodes its image ahead and
 * shows it through a shared presenter, here FakePresenter. The fixture feeds it through callbacks
 * that read entries, panel, open and pointer when called, so a test moves the pointer or closes
 * the strip by assigning a member and then waits for the peek to notice. The usual path is
 * hover(), a wait for preloadedID(), spacePeekShow(), and then swaps or a dismissal as the pointer
 * moves. Pictures are decoded on worker threads, so results are awaited with waitUntil().
 */
#include "History/Strip/HistoryStripPeek.h"

#include "Platform/NotificationCenter.h"
#include "QuickAccess/SpacePeekPresenter.h"
#include "common/TestSupport.h"

#include <QTemporaryDir>

#include <QtConcurrent/QtConcurrentRun>

#include <gtest/gtest.h>

namespace {

// The shared peek, recording; a peek "shows" between show and dismiss.
struct FakePresenter : SpacePeekPresenter {
    SpacePeekSource* armed = nullptr;
    SpacePeekSource* presenting = nullptr;
    std::vector<SpacePeekContent> shown, swapped;
    std::vector<DisplayId> displays;
    int dismissals = 0;

    void arm(SpacePeekSource& s) override { armed = &s; }
    void disarm(SpacePeekSource& s) override
    {
        if (armed == &s)
            armed = nullptr;
    }
    void show(const SpacePeekContent& c, const Platform::DisplayInfo& display, SpacePeekSource& s,
              bool spaceDriven) override
    {
        EXPECT_TRUE(spaceDriven);
        dismiss();
        shown.push_back(c);
        displays.push_back(display.id);
        presenting = &s;
    }
    void swap(const SpacePeekContent& c) override
    {
        // A swap with nothing showing leaves no record, so swapped counts only pictures replaced
        // in an open peek.
        if (presenting)
            swapped.push_back(c);
    }
    void dismiss() override
    {
        if (!presenting)
            return;
        // Cleared before the callback, so the source already sees isShowing() as false and a
        // dismiss() from within it returns at once.
        SpacePeekSource* source = std::exchange(presenting, nullptr);
        ++dismissals;
        source->spacePeekDismissed();
    }
    void dismiss(SpacePeekSource& ifPresentedBy) override
    {
        // A peek of another source stays open; closing the strip while the preview cards peek
        // depends on this.
        if (presenting == &ifPresentedBy)
            dismiss();
    }
    void forget(SpacePeekSource& s) override
    {
        if (armed == &s)
            armed = nullptr;
        // Dropped without spacePeekDismissed(), unlike dismiss(): a forgotten source gets no more
        // calls.
        if (presenting == &s)
            presenting = nullptr;
    }
    bool isShowing() const override { return presenting != nullptr; }
    bool isSpaceDown() const override { return spaceDown; }
    bool spaceDown = true; // as when Space has just gone down
    const SpacePeekSource* presentingSource() const override { return presenting; }
    bool isPeekWindow(const QWindow*) const override { return false; }
};

// Another source of the same peek: the preview cards.
struct OtherSource : SpacePeekSource {
    void spacePeekShow() override {}
    void spacePeekDismissed() override {}
};

class HistoryStripPeekTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        for (int i = 0; i < 3; ++i) {
            HistoryEntry e;
            e.id = QUuid::createUuid();
            e.pixelScale = 2;
            entries.push_back(e);
            // With pixelScale 2, these 80 × 40 pixels are 40 × 20 points, the natural size
            // expected later.
            QImage image(80, 40, QImage::Format_ARGB32_Premultiplied);
            image.fill(QColor::fromHsv(i * 100, 200, 200));
            image.save(file(e), "PNG");
            // Cards in a row: 232 wide, 12 apart, inside the panel at (28, 52).
            frames.insert(e.id, QRectF(28 + i * 244, 52, 232, 146));
        }
        HistoryStripPeek::Environment env;
        env.presenter = &presenter;
        env.entries = [this] { return entries; };
        env.fullImage = [this](const HistoryEntry& e) {
            ++decodes;
            // The path is worked out here and owned by the task, so the worker never touches the
            // fixture.
            return QtConcurrent::run([path = file(e)] { return QImage(path); });
        };
        env.panelFrame = [this]() -> std::optional<QRect> {
            if (!open)
                return std::nullopt;
            return panel;
        };
        env.stripDisplay = [this]() -> std::optional<HistoryStripPeek::StripDisplay> {
            if (!open)
                return std::nullopt;
            // The panel sits in this visible frame with 12 free at each side (12 + 1256 + 12 =
            // 1280) and ends on its lower edge (508 + 252 = 30 + 730 = 760).
            return HistoryStripPeek::StripDisplay{5, QRect(0, 0, 1280, 800), QRect(0, 30, 1280, 730)};
        };
        env.pointer = [this] { return pointer; };
        peek = std::make_unique<HistoryStripPeek>(env);
        peek->setCardFrames(frames);
    }

    QString file(const HistoryEntry& e) const { return folder.filePath(e.id.toString(QUuid::WithoutBraces) + ".png"); }
    // The middle of card i on screen.
    QPointF onCard(int i) const { return frames.value(entries[size_t(i)].id).translated(panel.topLeft()).center(); }
    QUuid id(int i) const { return entries[size_t(i)].id; }
    // The condition is never true, so this waits the whole time; it serves checks that something
    // does not happen.
    static void settle(int ms) { TestSupport::waitUntil([] { return false; }, ms); }
    // The pointer rests on card i until its picture is decoded, then Space goes down.
    void spaceOnCard(int i)
    {
        pointer = onCard(i);
        peek->hover(id(i), true);
        // Waiting for the preload lets spacePeekShow() present at once, so callers can check
        // isShowing() straight after.
        ASSERT_TRUE(TestSupport::waitUntil([&] { return peek->preloadedID() == id(i); }, 5000));
        peek->spacePeekShow();
    }

    QTemporaryDir folder;
    std::vector<HistoryEntry> entries;
    QHash<QUuid, QRectF> frames;
    QRect panel{12, 508, 1256, 252};
    bool open = true;
    std::optional<QPointF> pointer;
    int decodes = 0;
    // Outlives peek, which holds a pointer to it and is declared after it.
    FakePresenter presenter;
    std::unique_ptr<HistoryStripPeek> peek;
};

TEST_F(HistoryStripPeekTest, CardHitTurnsTheReportedFramesIntoScreenRectangles)
{
    EXPECT_EQ(peek->cardHit(onCard(1)), id(1));
    // Card 0 ends at 28 + 232 = 260 in the panel and card 1 starts at 272, so 266 is the middle of
    // the gap.
    EXPECT_EQ(peek->cardHit(panel.topLeft() + QPointF(28 + 232 + 6, 100)), std::nullopt) << "the gap between cards";
    // Inside card 0's frame if the panel's origin at (12, 508) were left out, yet far above the
    // panel on screen.
    EXPECT_EQ(peek->cardHit(QPointF(28 + 10, 52 + 10)), std::nullopt) << "frames are relative to the panel";
    open = false;
    EXPECT_EQ(peek->cardHit(onCard(1)), std::nullopt) << "a closed strip has no cards";
}

TEST_F(HistoryStripPeekTest, HoverArmsSpaceAndOnlyLeavingTheHoveredCardDisarmsIt)
{
    peek->hover(id(0), true);
    EXPECT_EQ(presenter.armed, peek.get());
    peek->hover(id(1), true);
    peek->hover(id(0), false); // out of order: leaving a card that is no longer hovered
    EXPECT_EQ(peek->hoveredID(), id(1));
    EXPECT_EQ(presenter.armed, peek.get());
    peek->hover(id(1), false);
    EXPECT_EQ(peek->hoveredID(), std::nullopt);
    EXPECT_EQ(presenter.armed, nullptr);
}

TEST_F(HistoryStripPeekTest, OnlyTheCardThePointerRestsOnIsDecodedAhead)
{
    peek->hover(id(0), true);
    // Shorter than the preload delay, so card 0's decode must not start.
    settle(40);
    peek->hover(id(0), false);
    peek->hover(id(1), true); // before A's delay ended
    ASSERT_TRUE(TestSupport::waitUntil([&] { return peek->preloadedID().has_value(); }, 3000));
    // Time for a late decode of card 0 to show up, which would raise decodes to 2.
    settle(300);
    EXPECT_EQ(peek->preloadedID(), id(1));
    EXPECT_EQ(decodes, 1);

    pointer = onCard(1);
    peek->spacePeekShow();
    ASSERT_EQ(presenter.shown.size(), 1u);
    EXPECT_EQ(decodes, 1) << "the preloaded image serves";
    EXPECT_EQ(presenter.shown[0].naturalSize, QSizeF(40, 20)) << "points: pixels over the capture's scale";
}

TEST_F(HistoryStripPeekTest, SpaceBeforeThePreloadDecodesOffTheMainThreadAndShowsTheCardWhileSpaceIsHeld)
{
    // Let go before the picture came: nothing shows.
    pointer = onCard(1);
    peek->hover(id(1), true);
    peek->spacePeekShow();
    // Set before the event loop runs again, so the finished decode finds Space already up.
    presenter.spaceDown = false;
    ASSERT_TRUE(TestSupport::waitUntil([&] { return peek->preloadedID() == id(1); }, 5000));
    settle(50);
    EXPECT_TRUE(presenter.shown.empty());

    presenter.spaceDown = true;
    pointer = onCard(2);
    peek->hover(id(2), true);
    peek->spacePeekShow();
    EXPECT_TRUE(presenter.shown.empty()) << "nothing is decoded on the main thread";
    EXPECT_EQ(decodes, 2) << "at once, without the rest's delay";
    ASSERT_TRUE(TestSupport::waitUntil([&] { return presenter.shown.size() == 1; }, 5000)) << "held: it shows once decoded";
    // The preload that hovering scheduled for card 2 must not decode it a second time.
    EXPECT_EQ(decodes, 2);
    EXPECT_EQ(peek->peekingID(), id(2));
    EXPECT_EQ(presenter.displays[0], 5u);
    // Clear of the strip and inside the visible frame, both in the display's own coordinates.
    EXPECT_EQ(presenter.shown[0].avoidRect, QRectF(panel));
    EXPECT_EQ(presenter.shown[0].safeRect, QRectF(0, 30, 1280, 730));
    EXPECT_TRUE(presenter.shown[0].litRects.isEmpty());
}

TEST_F(HistoryStripPeekTest, HoldingSpaceTheImageFollowsThePointerFromCardToCardButNotIntoGaps)
{
    spaceOnCard(0);
    peek->hover(id(1), true); // card hover is ignored while peeking
    EXPECT_EQ(peek->hoveredID(), id(0));

    // x = 12 + 266 = 278 on screen, between card 0's right edge at 272 and card 1's left edge at
    // 284.
    pointer = panel.topLeft() + QPointF(28 + 232 + 6, 100);
    settle(100);
    EXPECT_TRUE(presenter.swapped.empty()) << "a gap keeps the last card";
    pointer = onCard(1);
    // No hover event is sent here: the peek finds card 1 by reading env.pointer itself.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !presenter.swapped.empty(); }, 1000));
    EXPECT_EQ(peek->peekingID(), id(1));
    EXPECT_EQ(presenter.shown.size(), 1u) << "swapped in place, not reopened";
}

// The peek lasts while the pointer stays on the strip's cards, the gaps between them and a
// small reach around them.
TEST_F(HistoryStripPeekTest, LeavingTheCardsClosesThePeek)
{
    // Card 1 in screen coordinates ends at 508 + 52 + 146 = 706, so the points below it are at
    // 714, which stays, and 722, which closes: the reach lies between 8 and 16.
    const QRectF second = frames.value(id(1)).translated(panel.topLeft());
    const struct {
        const char* where;
        QPointF at;
        bool stays;
    } cases[] = {
        {"in the gap between cards", panel.topLeft() + QPointF(28 + 232 + 6, 100), true},
        {"just below a card", QPointF(second.center().x(), second.bottom() + 8), true},
        {"beyond the reach", QPointF(second.center().x(), second.bottom() + 16), false},
        {"outside the strip", QPointF(5, 5), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        spaceOnCard(1);
        ASSERT_TRUE(presenter.isShowing());
        pointer = c.at;
        if (c.stays) {
            settle(150);
            EXPECT_TRUE(presenter.isShowing());
        } else {
            EXPECT_TRUE(TestSupport::waitUntil([&] { return !presenter.isShowing(); }, 3000));
            EXPECT_EQ(presenter.armed, nullptr) << "and Space is let go";
        }
        // Ends a case whose peek stayed open, so the next one starts closed; after a close it does
        // nothing.
        presenter.dismiss();
    }
}

TEST_F(HistoryStripPeekTest, AfterThePeekClosesHoverFollowsThePointerAndEveryCardHearsOfIt)
{
    std::vector<QVariant> syncs;
    QObject context;
    Platform::NotificationCenter::shared().observe(Platform::Notifications::historyPeekHoverSync, &context,
                                                   [&](const QVariant& info) { syncs.push_back(info); });
    spaceOnCard(0);
    pointer = onCard(2);
    // Calls spacePeekDismissed(), in which the peek reads the pointer, hovers card 2 and posts the
    // sync, all before this returns.
    presenter.dismiss(); // Space released
    EXPECT_EQ(peek->peekingID(), std::nullopt);
    EXPECT_EQ(peek->hoveredID(), id(2));
    EXPECT_EQ(presenter.armed, peek.get());
    ASSERT_EQ(syncs.size(), 1u);
    EXPECT_EQ(syncs[0].toMap().value("id").toUuid(), id(2));

    ASSERT_TRUE(TestSupport::waitUntil([&] { return peek->preloadedID() == id(2); }, 5000));
    peek->spacePeekShow();
    ASSERT_TRUE(presenter.isShowing());
    pointer = QPointF(5, 5); // outside every card
    presenter.dismiss();
    EXPECT_EQ(presenter.armed, nullptr) << "Space is let go";
    ASSERT_EQ(syncs.size(), 2u);
    EXPECT_FALSE(syncs[1].isValid()) << "no id: every card drops its highlight";
}

TEST_F(HistoryStripPeekTest, CardsThatCameUnderAStillPointerHearWhichOneItRestsOn)
{
    // The strip slid in (or moved) under a pointer that made no move: no card had an event.
    std::vector<QVariant> syncs;
    QObject context;
    Platform::NotificationCenter::shared().observe(Platform::Notifications::historyPeekHoverSync, &context,
                                                   [&](const QVariant& info) { syncs.push_back(info); });
    pointer = onCard(1);
    peek->syncWithPointer();
    EXPECT_EQ(peek->hoveredID(), id(1));
    ASSERT_EQ(syncs.size(), 1u);
    EXPECT_EQ(syncs[0].toMap().value("id").toUuid(), id(1));

    pointer = QPointF(5, 5);
    peek->syncWithPointer();
    ASSERT_EQ(syncs.size(), 2u);
    EXPECT_FALSE(syncs[1].isValid()) << "no card keeps its highlight";
}

TEST_F(HistoryStripPeekTest, ClosingTheStripEndsItsOwnPeekButNotTheCardsPeek)
{
    spaceOnCard(0);
    ASSERT_TRUE(presenter.isShowing());
    // The pointer is still on card 0, so the dismissal inside close() hovers it and arms Space
    // again; disarming has to come after that.
    peek->close();
    EXPECT_FALSE(presenter.isShowing());
    EXPECT_EQ(presenter.armed, nullptr) << "disarmed even though the re-sync found a card";
    EXPECT_EQ(peek->hoveredID(), std::nullopt);
    EXPECT_EQ(peek->preloadedID(), std::nullopt);

    OtherSource cards;
    Platform::DisplayInfo display;
    display.id = 1;
    presenter.show({}, display, cards, true);
    peek->close();
    EXPECT_TRUE(presenter.isShowing());
    EXPECT_EQ(presenter.presentingSource(), &cards);
}

TEST_F(HistoryStripPeekTest, NothingOpensWithoutAnEntryAStripOrAnImage)
{
    // Four ways to have nothing to show, run in a row: no card, an ID without an entry, a closed
    // strip and an image that cannot be read. One final check covers them all, as any show would
    // be recorded.
    pointer = QPointF(5, 5);
    peek->spacePeekShow(); // no hovered card and none under the pointer
    const HistoryEntry gone = entries[1];
    entries.erase(entries.begin() + 1);
    pointer = onCard(0);
    peek->setHovered(gone.id);
    peek->spacePeekShow();
    open = false;
    peek->setHovered(id(0));
    peek->spacePeekShow();
    open = true;
    // Removing the entry for card 1 moved card 2 to index 1. A QImage built from a missing path is
    // null, so the decode does finish, with no picture.
    QFile::remove(file(entries[1])); // card 2's image
    peek->setHovered(entries[1].id);
    // Past the rest's delay with time for the decode to fail, so Space meets a finished preload
    // rather than a pending one.
    settle(HistoryStripPeek::preloadDelayMilliseconds + 300);
    peek->spacePeekShow();
    EXPECT_TRUE(presenter.shown.empty());
    EXPECT_EQ(peek->peekingID(), std::nullopt);
}

TEST_F(HistoryStripPeekTest, DeletingThePeekedCaptureClosesItsPeekOnTheNextPoll)
{
    spaceOnCard(0);
    ASSERT_TRUE(presenter.isShowing());
    // The card's frame and the pointer stay as they were, so it is the missing entry that closes
    // the peek.
    entries.erase(entries.begin());
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !presenter.isShowing(); }, 1000));
    EXPECT_EQ(peek->peekingID(), std::nullopt);
}

} // namespace
