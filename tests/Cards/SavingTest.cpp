/*
 * Drives the save and drag actions of cards through the controller and checks what reaches the
 * rig: writes, revealed files, toasts, folder questions and removed temporary files. Deadlines run
 * on the rig's clock, so a test advances it just past a limit instead of sleeping. Results that
 * come back through a future need a turn of the event loop as well. Cards are looked up again by
 * id after each step, because a step may have closed them.
 */
#include "CardTestSupport.h"

#include "common/TestSupport.h"

#include <QPromise>
#include <QTemporaryDir>

namespace {

struct SavingTest : CardControllerTest {
    void SetUp() override
    {
        // Set before the base SetUp, so that whatever it builds from the rig already finds reduced
        // motion switched on.
        rig.reduceMotion = true;
        CardControllerTest::SetUp();
    }
    // A save folder chosen before.
    static void haveFolder() { CardRig::defaults().set(PreferenceKeys::saveLocationBookmark, QByteArray("/saves")); }
    void save(const QUuid& id) { card(id)->actions.onSave(); }
};

TEST_F(SavingTest, SaveWritesRevealsConfirmsAndClosesTheCard)
{
    haveFolder();
    const QUuid id = show();
    save(id);
    EXPECT_EQ(rig.saves, 1);
    EXPECT_EQ(rig.revealed, std::vector<QString>{QStringLiteral("/saves/1.png")});
    ASSERT_EQ(rig.savedToasts.size(), 1u);
    EXPECT_EQ(rig.savedToasts[0].display, DisplayId(1));
    EXPECT_TRUE(card(id)->savedFlash);
    // Straight after the save the card is still there with its confirmation; 0.31 s later it has
    // to be gone.
    rig.clock->advance(0.31);
    EXPECT_EQ(card(id), nullptr);
}

TEST_F(SavingTest, ASavedCardShowsItsFileAgainInsteadOfWritingAnother)
{
    haveFolder();
    const QUuid id = show();
    controller->toggleFreeze(id); // it stays after its save
    save(id);
    EXPECT_EQ(card(id)->savedURL, QStringLiteral("/saves/1.png")) << "a fresh save is the card's file from now on";
    rig.clock->advance(0.31);
    ASSERT_NE(card(id), nullptr);
    EXPECT_TRUE(card(id)->savedFlash);
    // 0.31 s and 0.8 s add up to 1.11 s, just past the confirmation's 1.1 s.
    rig.clock->advance(0.8);
    EXPECT_FALSE(card(id)->savedFlash) << "the confirmation ends 1.1 s after the save";

    // The card now has a savedURL, so this save takes the other path: it reveals that file and
    // shows a toast, but the write count stays at 1.
    save(id);
    EXPECT_EQ(rig.saves, 1) << "no duplicate";
    EXPECT_EQ(rig.revealed.size(), 2u);
    EXPECT_EQ(rig.revealed.back(), QStringLiteral("/saves/1.png"));
    EXPECT_EQ(rig.savedToasts.size(), 2u);

    // Auto-close that saves first sees the file too.
    controller->toggleFreeze(id);
    // The second toggle has thawed the card, so its countdown runs again, and 5.1 s is enough to
    // end it. The count of 1 afterwards shows that auto-close reused the saved file too.
    rig.defaults().set(PreferenceKeys::previewAutoCloseAction, QStringLiteral("saveAndClose"));
    rig.clock->advance(5.1);
    EXPECT_EQ(card(id), nullptr);
    EXPECT_EQ(rig.saves, 1);
}

TEST_F(SavingTest, ASaveTheCaptureIsStillMakingIsWaitedForAndItsFileShown)
{
    haveFolder();
    for (const bool captureSaveWorks : {true, false}) {
        SCOPED_TRACE(captureSaveWorks ? "the capture's save wrote a file" : "the capture's save failed");
        // Both rounds share one rig, so the count and the revealed list are emptied for the
        // expectations below to speak of this round alone.
        rig.saves = 0;
        rig.revealed.clear();
        QPromise<std::optional<QString>> pending;
        pending.start();
        const QUuid id = show();
        // The future is attached while still unfinished and before the save, which is what makes
        // the save wait for it.
        controller->attachCaptureSave(pending.future(), id);
        save(id);
        EXPECT_EQ(rig.saves, 0) << "it waits";
        // An empty result stands for a failed capture save. The card then has no file to show and
        // must write its own, hence one write and 1.png in the second round, against none and
        // capture.png in the first.
        pending.addResult(captureSaveWorks ? std::optional(QStringLiteral("/saves/capture.png")) : std::nullopt);
        pending.finish();
        ASSERT_TRUE(TestSupport::waitUntil([&] { return !rig.revealed.empty(); }));
        EXPECT_EQ(rig.saves, captureSaveWorks ? 0 : 1);
        EXPECT_EQ(rig.revealed.front(), captureSaveWorks ? QStringLiteral("/saves/capture.png") : QStringLiteral("/saves/1.png"));
        rig.clock->advance(0.31);
        EXPECT_EQ(card(id), nullptr);
    }
}

TEST_F(SavingTest, TheFirstSaveAsksForAFolderAndRemembersIt)
{
    QTemporaryDir chosen;
    ASSERT_TRUE(chosen.isValid());
    const QUuid id = show();
    save(id);
    // The prompt keeps unanswered questions in a list and an answer takes its question out, so a
    // size of 1 after the second save means a new question, not the old one.
    ASSERT_EQ(rig.folderPrompt.waiting.size(), 1u);
    EXPECT_EQ(rig.saves, 0);
    rig.folderPrompt.answer(std::nullopt); // cancelled: nothing saved
    EXPECT_EQ(rig.saves, 0);
    ASSERT_NE(card(id), nullptr);

    save(id);
    ASSERT_EQ(rig.folderPrompt.waiting.size(), 1u) << "asked again";
    rig.folderPrompt.answer(chosen.path());
    EXPECT_EQ(rig.saves, 1);
    // The preference holds a bookmark made from the path, so the test checks both the stored bytes
    // and that they resolve back to the same folder.
    EXPECT_EQ(CardRig::defaults().data(PreferenceKeys::saveLocationBookmark),
              Preferences::saveFolderBookmark(chosen.path()));
    EXPECT_EQ(Preferences(CardRig::defaults()).resolvedSaveDirectory(), chosen.path());

    const QUuid next = show();
    save(next);
    EXPECT_TRUE(rig.folderPrompt.waiting.empty()) << "the folder is known now";
    EXPECT_EQ(rig.saves, 2);
}

TEST_F(SavingTest, ACardClosedWhileTheFolderIsChosenIsStillSaved)
{
    const QUuid id = show();
    save(id);
    // The card goes while its question is still open. The answer must still lead to a write, so
    // the pending save cannot depend on finding the card again.
    controller->remove(id);
    rig.folderPrompt.answer(QStringLiteral("/tmp"));
    EXPECT_EQ(rig.saves, 1);
    ASSERT_EQ(rig.savedToasts.size(), 1u);
    EXPECT_EQ(rig.savedToasts[0].display, DisplayId(1)) << "on the main display";
}

TEST_F(SavingTest, AFailedSaveSaysWhyAndKeepsTheCard)
{
    haveFolder();
    rig.saveOutcome = [] { return CaptureCard::SaveOutcome{std::nullopt, QStringLiteral("The disk is full")}; };
    const QUuid id = show();
    save(id);
    ASSERT_EQ(rig.failedToasts.size(), 1u);
    EXPECT_EQ(rig.failedToasts[0].text, QStringLiteral("The disk is full"));
    EXPECT_TRUE(rig.savedToasts.empty());
    EXPECT_FALSE(card(id)->savedFlash);
    EXPECT_EQ(card(id)->savedURL, std::nullopt);
    // A full second is well past the 0.31 s within which a saved card closes, so a card still
    // present now was kept because its save failed.
    rig.clock->advance(1);
    EXPECT_NE(card(id), nullptr);
}

TEST_F(SavingTest, TheDragFileIsWrittenAheadOnceAndHandedOutEachTime)
{
    QPromise<std::optional<QByteArray>> png;
    png.start();
    png.addResult(QByteArray("png bytes"));
    png.finish();
    QuickAccessInterface::Presentation p = CardRig::presentation(rig.capture());
    p.sharedPNG = png.future();
    const QUuid id = controller->present(p);
    // 0.69 s and then 0.02 s step over the 0.7 s mark, which pins the write to that moment from
    // both sides.
    rig.clock->advance(0.69);
    EXPECT_EQ(rig.tempWrites, 0);
    rig.clock->advance(0.02);
    EXPECT_EQ(rig.tempWrites, 1) << "written 0.7 s after the card, from the capture's own PNG";
    TestSupport::runTurns(); // its result comes back on the main thread
    const auto first = card(id)->actions.dragFileURL();
    EXPECT_EQ(first, QStringLiteral("/tmp/drag/1.png"));
    EXPECT_EQ(card(id)->actions.dragFileURL(), first);
    EXPECT_EQ(rig.tempWrites, 1);
}

TEST_F(SavingTest, ADragBeforeThePreWriteWritesAtOnceAndKeepsThatFile)
{
    const QUuid id = show();
    const auto now = card(id)->actions.dragFileURL();
    EXPECT_EQ(now, QStringLiteral("/tmp/drag/1.png"));
    // This passes the 0.7 s mark, so the pre-write falls due although the drag already has its
    // file.
    rig.clock->advance(0.8);
    TestSupport::runTurns(); // the pre-write's result comes back
    EXPECT_EQ(card(id)->actions.dragFileURL(), now) << "the later pre-write is not used";

    // A write that fails is tried again next time.
    int attempts = 0;
    CardEnvironment env = rig.environment();
    // The first controller is destroyed before its successor is built, and the write function is
    // replaced in between because the controller receives the environment when it is constructed.
    controller.reset();
    env.writeTempImage = [&](const QImage&, const QDateTime&) -> std::optional<QString> {
        return ++attempts == 1 ? std::nullopt : std::optional(QStringLiteral("/tmp/drag/again.png"));
    };
    controller = std::make_unique<QuickAccessController>(env);
    const QUuid other = show();
    // The failure is handed out as an empty answer and not remembered; the next call writes again
    // and gets the file of attempt 2.
    EXPECT_EQ(card(other)->actions.dragFileURL(), std::nullopt);
    EXPECT_EQ(card(other)->actions.dragFileURL(), QStringLiteral("/tmp/drag/again.png"));
}

// A drag file stays only while something may still hand it out: one nobody was handed goes with
// its card, one written too late (a drag came first, or the card went) goes at once, and one
// handed out stays for whoever took it.
TEST_F(SavingTest, ADragFileNobodyWasHandedGoesWithItsCard)
{
    // Removes a card and lets everything that follows finish: timers on the clock, results due on
    // the next turn, and objects waiting in deleteLater(), whose events are sent explicitly
    // because no outer event loop is running to do it.
    const auto gone = [&](const QUuid& id) {
        controller->remove(id);
        rig.clock->advance(1);
        TestSupport::runTurns();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    const QUuid unused = show();
    rig.clock->advance(0.71);
    TestSupport::runTurns();
    EXPECT_TRUE(rig.tempRemoved.empty()) << "kept while the card may be dragged";
    gone(unused);
    EXPECT_EQ(rig.tempRemoved, std::vector<QString>{QStringLiteral("/tmp/drag/1.png")});

    // The file numbers count the writes: 1 was the unused pre-write, 2 is this drag, 3 the
    // pre-write that comes after it, and 4 belongs to the card closed below. Only 2 was handed
    // out, so 1, 3 and 4 are removed.
    const QUuid dragged = show();
    EXPECT_EQ(card(dragged)->actions.dragFileURL(), QStringLiteral("/tmp/drag/2.png"));
    rig.clock->advance(0.71);
    TestSupport::runTurns();
    EXPECT_EQ(rig.tempRemoved.back(), QStringLiteral("/tmp/drag/3.png")) << "the pre-write that came too late";
    gone(dragged);
    EXPECT_EQ(rig.tempRemoved.size(), 2u) << "the dragged file stays for the application that took it";

    const QUuid closedMeanwhile = show();
    rig.clock->advance(0.71); // the pre-write runs; its file comes back on the next turn
    gone(closedMeanwhile);
    EXPECT_EQ(rig.tempRemoved.back(), QStringLiteral("/tmp/drag/4.png"));
    EXPECT_EQ(rig.tempWrites, 4);
}

} // namespace
