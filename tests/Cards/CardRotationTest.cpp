/*
 * Checks that a quarter turn chosen from a card's menu reaches whatever depends on its picture:
 * the card, its saved file, the capture's record and the clipboard. The tests trigger the menu's
 * own actions; the rig's rotation answers at once or is held until the test finishes it. The
 * result returns through a future, so a test has to let the main loop run before it looks. Holding
 * turns makes the awkward orders repeatable: a second turn chosen early, a card closed midway, and
 * the same capture shown again.
 */
#include "CardTestSupport.h"

#include "common/TestSupport.h"

#include <QAction>
#include <QMenu>
#include <QPromise>
#include <QTransform>

namespace {

struct CardRotationTest : CardControllerTest {
    void SetUp() override
    {
        rig.reduceMotion = true;
        // A finite duration gives cards a deadline, which the countdown test needs.
        CardRig::setDuration(5);
        CardControllerTest::SetUp();
    }
    // 300 × 200 pixels, red with a blue top-left corner, so every turn shows.
    CaptureResult marked() const
    {
        CaptureResult r = rig.capture(Qt::red, QSize(300, 200));
        for (int y = 0; y < 20; ++y) {
            for (int x = 0; x < 30; ++x)
                r.image.setPixelColor(x, y, Qt::blue);
        }
        return r;
    }
    // Makes the expected picture by another route than the rig's own rotation. Degrees count
    // clockwise, so Rotate Left is -90. The transform may change the pixel format, hence the
    // conversion back.
    static QImage turnedBy(const QImage& image, int degrees)
    {
        return image.transformed(QTransform().rotate(degrees)).convertToFormat(image.format());
    }
    // Finds the entry by its exact label and gives null when the menu has none. The label is
    // compared in English, so the tests depend on that wording.
    QAction* rotation(const QUuid& id, bool clockwise)
    {
        QMenu* menu = card(id)->actions.contextMenu();
        for (QAction* a : menu->actions()) {
            if (a->text() == (clockwise ? QStringLiteral("Rotate Right") : QStringLiteral("Rotate Left")))
                return a;
        }
        return nullptr;
    }
    // Chooses the turn and waits until the card shows it.
    void turn(const QUuid& id, bool clockwise)
    {
        // The key is read before the trigger, as the new picture replaces the old one afterwards.
        // A changed key shows that another image has arrived even where the size is the same. A
        // failed wait ends this helper but not the calling test.
        const qint64 before = card(id)->image.cacheKey();
        rotation(id, clockwise)->trigger();
        ASSERT_TRUE(TestSupport::waitUntil([&] { return card(id) && card(id)->image.cacheKey() != before; }));
    }
    // QImage's comparison counts different formats as unequal, so both sides are brought to one
    // format and only size and colours decide.
    static bool samePixels(const QImage& a, const QImage& b)
    {
        return a.convertToFormat(QImage::Format_RGB32) == b.convertToFormat(QImage::Format_RGB32);
    }
};

TEST_F(CardRotationTest, QuarterTurnsSwapTheSidesAndFourGiveThePictureBack)
{
    const CaptureResult capture = marked();
    const QUuid id = show(capture);
    turn(id, true);
    EXPECT_EQ(card(id)->image.size(), QSize(200, 300));
    EXPECT_TRUE(samePixels(card(id)->image, turnedBy(capture.image, 90)));
    EXPECT_EQ(card(id)->id, id);
    EXPECT_EQ(card(id)->date, capture.date);
    turn(id, false);
    EXPECT_TRUE(samePixels(card(id)->image, capture.image));
    // The helper waits for each result, so these are four separate turns, none queued behind
    // another.
    for (int i = 0; i < 4; ++i)
        turn(id, false);
    EXPECT_TRUE(samePixels(card(id)->image, capture.image));
    // One right, one left and four more left turns: each leaves its own record.
    EXPECT_EQ(rig.noted.size(), 6u);
    EXPECT_TRUE(samePixels(rig.noted.front().image, turnedBy(capture.image, 90))) << "the capture's record follows";
    EXPECT_EQ(rig.noted.front().base, std::nullopt);
}

// A file already saved is rewritten with the turned picture, and a failed rewrite makes the card
// forget its path. A save still running delays the rewrite until its path is known; a card without
// a file asks for none.
TEST_F(CardRotationTest, TheCapturesFileFollowsTheTurn)
{
    struct Case {
        const char* what;
        bool saved;
        bool pending;
        bool rewriteWorks;
        int rewrites;
        // The path the card holds after the turn. The row with a running save is not checked
        // against it.
        std::optional<QString> savedAfter;
    } cases[] = {
        {"saved", true, false, true, 1, QStringLiteral("/saves/shot.png")},
        {"saved, but the file left the save folder", true, false, false, 1, std::nullopt},
        {"its save still running", false, true, true, 1, std::nullopt},
        {"never saved", false, false, true, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The rig serves all rows, so its list is emptied to make index 0 this row's rewrite.
        rig.rewrites.clear();
        rig.rewriteWorks = c.rewriteWorks;
        const QUuid id = show(marked());
        if (c.saved)
            controller->hostForCard(id)->pile().setSavedURL(QStringLiteral("/saves/shot.png"), id);
        QPromise<std::optional<QString>> pending;
        pending.start();
        if (c.pending)
            controller->attachCaptureSave(pending.future(), id);
        // Returns once the card shows the turned picture, which happens even while the save is
        // unfinished: the picture does not wait for the file.
        turn(id, true);
        if (c.pending) {
            EXPECT_TRUE(rig.rewrites.empty()) << "not before the capture's file is there";
            pending.addResult(QStringLiteral("/saves/capture.png"));
            pending.finish();
            ASSERT_TRUE(TestSupport::waitUntil([&] { return !rig.rewrites.empty(); }));
            EXPECT_EQ(rig.rewrites[0].path, QStringLiteral("/saves/capture.png"));
        }
        // The rewrite's success or failure also comes through a future; this lets the card act on
        // it before its path is checked.
        TestSupport::runTurns();
        ASSERT_EQ(int(rig.rewrites.size()), c.rewrites);
        if (c.rewrites) {
            EXPECT_EQ(rig.rewrites[0].image.size(), QSize(200, 300));
        }
        if (!c.pending) {
            EXPECT_EQ(card(id)->savedURL, c.savedAfter);
        }
        controller->remove(id);
        pending.finish();
    }
}

TEST_F(CardRotationTest, CopiedFrozenAndCountingCardsAfterATurn)
{
    const QUuid copied = show(marked());
    controller->markCopied(copied);
    const QUuid frozen = show(marked());
    controller->toggleFreeze(frozen);
    // Leaves two of the five seconds, so a countdown that merely went on could not pass for a
    // fresh one.
    rig.clock->advance(3);
    // From here on the list holds just the copies that the turns cause.
    rig.copiedImages.clear();

    turn(copied, true);
    ASSERT_EQ(rig.copiedImages.size(), 1u) << "the clipboard gets the turned picture";
    EXPECT_EQ(rig.copiedImages[0].size(), QSize(200, 300));
    EXPECT_TRUE(card(copied)->didCopyToClipboard);
    EXPECT_EQ(deadline(copied), in(5)) << "a fresh countdown";

    turn(frozen, true);
    EXPECT_EQ(rig.copiedImages.size(), 1u) << "a card never copied leaves the clipboard alone";
    EXPECT_TRUE(card(frozen)->isFrozen);
    // A frozen card has no deadline, and the turn must not give it one.
    EXPECT_EQ(deadline(frozen), std::nullopt);
}

TEST_F(CardRotationTest, ASecondTurnChosenBeforeTheFirstIsAppliedStartsFromItsResult)
{
    rig.holdTurns = true;
    const CaptureResult capture = marked();
    const QUuid id = show(capture);
    // With a saved path, each applied turn also rewrites the file, which lets the test follow both
    // steps there.
    controller->hostForCard(id)->pile().setSavedURL(QStringLiteral("/saves/shot.png"), id);
    // Both menus were built around the unturned picture.
    QAction* first = rotation(id, true);
    QAction* second = rotation(id, true);
    first->trigger();
    second->trigger();
    ASSERT_EQ(rig.turnsHeld.size(), 1u) << "one turn at a time";
    rig.finishTurn(0);
    // The queued turn is asked for only after the first result has come in through the main loop.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return rig.turnsHeld.size() == 2; }));
    EXPECT_EQ(rig.turnsHeld[1].image.size(), QSize(200, 300)) << "the second starts from the first's result";
    rig.finishTurn(1);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return card(id)->image.size() == QSize(300, 200); }));
    EXPECT_TRUE(samePixels(card(id)->image, turnedBy(capture.image, 180)));
    ASSERT_EQ(rig.rewrites.size(), 2u);
    EXPECT_TRUE(samePixels(rig.rewrites.back().image, turnedBy(capture.image, 180))) << "the file ends with both turns";

    // A later turn starts afresh.
    rotation(id, false)->trigger();
    // The third request appears without any wait, so nothing of the finished queue holds it back.
    EXPECT_EQ(rig.turnsHeld.size(), 3u);
}

TEST_F(CardRotationTest, ACardClosedWhileItsPictureTurnsDoesNotComeBack)
{
    rig.holdTurns = true;
    const QUuid id = show(marked());
    controller->hostForCard(id)->pile().setSavedURL(QStringLiteral("/saves/shot.png"), id);
    rotation(id, true)->trigger();
    // This turn waits behind the first. Closing the card must drop it as well as the result still
    // on its way.
    rotation(id, true)->trigger();
    controller->remove(id);
    rig.clock->advance(1);
    // The result arrives after the card is gone. It must not create a card, rewrite the file or
    // leave a record.
    rig.finishTurn(0);
    TestSupport::runTurns();
    EXPECT_EQ(controller->hostForCard(id), nullptr);
    EXPECT_TRUE(rig.rewrites.empty());
    EXPECT_TRUE(rig.noted.empty());
    EXPECT_EQ(rig.turnsHeld.size(), 1u) << "the waiting turn is dropped";
}

// The capture shown again under the same id (reopened from the history) while the closed
// card's turn was still under way: the new card owes nothing to that turn or the one queued.
TEST_F(CardRotationTest, ACardShownAgainWhileItsClosedCardsTurnRunsTurnsOnItsOwn)
{
    rig.holdTurns = true;
    const CaptureResult capture = marked();
    const QUuid id = show(capture);
    rotation(id, true)->trigger();
    rotation(id, true)->trigger(); // queued behind the first
    controller->remove(id);
    rig.clock->advance(1);
    // The id comes from the capture, so the new card cannot be told from the closed one by id
    // alone.
    ASSERT_EQ(show(capture), id);
    rotation(id, false)->trigger();
    ASSERT_EQ(rig.turnsHeld.size(), 2u) << "its own turn starts at once";
    // The closed card's result is delivered first, while the new card still waits for its own. If
    // it were applied, there would be a second record and the final picture would differ.
    rig.finishTurn(0); // the closed card's
    rig.finishTurn(1);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !rig.noted.empty(); }));
    EXPECT_TRUE(samePixels(card(id)->image, turnedBy(capture.image, -90)));
    EXPECT_EQ(rig.noted.size(), 1u) << "the closed card's turn is not applied";
    EXPECT_EQ(rig.turnsHeld.size(), 2u) << "nor the one queued behind it";
}

} // namespace
