/*
 * Calls the action closures of cards directly and reads what they did from the rig, which records
 * copied images, saves, editor commits, opened editors and pins. Copy and Save depend on whether
 * an editor holds the card, and together with Edit they also wait for a full image that is still
 * pending. Where a test needs another pin or recognition function, it changes the environment
 * first and then builds a controller from it, since the cards' closures work through that
 * controller.
 */
#include "CardTestSupport.h"

#include "common/TestSupport.h"

#include <QPromise>

namespace {

struct CardActionsTest : CardControllerTest {
    void SetUp() override
    {
        rig.reduceMotion = true;
        CardControllerTest::SetUp();
        CardRig::defaults().set(PreferenceKeys::saveLocationBookmark, QByteArray("/saves"));
    }
};

TEST_F(CardActionsTest, CopyAndSaveOfACardInTheEditorGoThroughTheEditor)
{
    struct Case {
        const char* what;
        bool copy;
        bool editorOpen;
        bool commits;     // the editor is asked to commit (with copy for Copy)
        bool cardActs;    // the card's own copy or save runs
    };
    // Copy and Save differ while editing: Copy is left entirely to the editor, but Save has the
    // editor commit and then the card save, which is why the last row expects both.
    const Case cases[] = {
        {"copy, not editing", true, false, false, true},
        {"copy while editing: the editor's picture", true, true, true, false},
        {"save, not editing", false, false, false, true},
        {"save while editing: the card the commit left saves", false, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The rig is shared by the rows, so its records are emptied and each row works on a card
        // of its own, removed at the end.
        rig.copiedImages.clear();
        rig.saves = 0;
        rig.editors.commits.clear();
        const QUuid id = show();
        if (c.editorOpen) {
            controller->setCardEditing(id, true);
            // The editing mark alone is not enough: the fake editor commits for ids listed here,
            // and the next test leaves this out.
            rig.editors.committable.insert(id);
        }
        auto& actions = card(id)->actions;
        if (c.copy)
            actions.onCopy();
        else
            actions.onSave();
        EXPECT_EQ(rig.editors.commits.size(), c.commits ? 1u : 0u);
        if (c.commits) {
            EXPECT_EQ(rig.editors.commits[0].second, c.copy);
        }
        if (c.copy) {
            EXPECT_EQ(rig.copiedImages.size(), c.cardActs ? 1u : 0u);
            EXPECT_EQ(card(id)->didCopyToClipboard, c.cardActs) << "the editor's own copy marks the card";
        } else {
            EXPECT_EQ(rig.saves, c.cardActs ? 1 : 0);
        }
        controller->remove(id);
    }
}

TEST_F(CardActionsTest, ACardStillMarkedAsEditingWithoutItsEditorCopiesItself)
{
    const QUuid id = show();
    controller->setCardEditing(id, true); // the editor is gone: it does not commit
    // Copy asks for a commit, gets none and falls back to the card's own picture, so the copy is
    // not lost.
    card(id)->actions.onCopy();
    EXPECT_EQ(rig.copiedImages.size(), 1u);
    EXPECT_TRUE(card(id)->didCopyToClipboard);
}

TEST_F(CardActionsTest, EditCopyAndSaveWaitForTheFullImagePinAndDragDoNot)
{
    QImage full(800, 600, QImage::Format_RGB32);
    full.fill(Qt::blue);
    QPromise<QImage> pending;
    // Started but without a result, the promise stands for a full image still being made.
    pending.start();
    QuickAccessInterface::Presentation p = CardRig::presentation(rig.capture());
    p.pendingFull = pending.future();
    const QUuid id = controller->present(p);
    rig.clock->advance(0);
    auto& actions = card(id)->actions;
    // All three are called before the image exists and must be found done after it arrives, so
    // they are held back and not dropped.
    actions.onCopy();
    actions.onSave();
    actions.onEdit();
    EXPECT_TRUE(rig.copiedImages.empty());
    EXPECT_EQ(rig.saves, 0);
    EXPECT_TRUE(rig.editors.opened.empty());
    // dragFileURL returns the path itself and not a future, so it has no way to wait.
    EXPECT_TRUE(actions.dragFileURL().has_value()) << "dragging uses the card's picture at once";

    pending.addResult(full);
    pending.finish();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !rig.editors.opened.empty() && rig.saves == 1; }));
    ASSERT_EQ(rig.copiedImages.size(), 1u);
    EXPECT_EQ(rig.copiedImages[0], full);
    EXPECT_EQ(rig.lastSaved, full);
    EXPECT_EQ(rig.editors.opened.back().result.image, full);
}

TEST_F(CardActionsTest, PinOpensThePinOnceTheCardHasGone)
{
    CardEnvironment env = rig.environment();
    // Filled in by show below, after the pin function has captured it by reference and before that
    // function runs.
    QUuid id;
    // Stays empty if no pin is opened, which the check below tells apart from a pin opened too
    // early.
    std::optional<bool> goneFirst;
    // Kept before env.pin is replaced, so that the wrapper can pass the call on to the rig's
    // recorder instead of calling itself.
    const auto record = env.pin;
    env.pin = [&](const QImage& image, double scale, std::optional<DisplayId> display) {
        goneFirst = controller->hostForCard(id) == nullptr;
        record(image, scale, display);
    };
    // make_unique builds the new controller before the assignment frees the old one; without this
    // reset two would be alive at once.
    controller.reset();
    controller = std::make_unique<QuickAccessController>(env);
    const CaptureResult capture = rig.capture(Qt::green);
    id = show(capture);
    card(id)->actions.onPin();
    EXPECT_EQ(card(id), nullptr);
    EXPECT_EQ(goneFirst, true);
    ASSERT_EQ(rig.pinned.size(), 1u);
    EXPECT_EQ(rig.pinned[0].image, capture.image);
    EXPECT_EQ(rig.pinned[0].display, DisplayId(1));
}

TEST_F(CardActionsTest, RecognisedTextOpensAnEditorOfItsOwnShowingIt)
{
    const QUuid id = show();
    OCR::OCRResult text;
    text.fullText = QStringLiteral("hello");
    card(id)->actions.openWithOCR(text);
    ASSERT_EQ(rig.editors.opened.size(), 1u);
    EXPECT_EQ(rig.editors.opened[0].key, std::nullopt) << "tied to no card";
    ASSERT_FALSE(rig.editors.models.empty());
    EXPECT_EQ(rig.editors.models.back()->ocrResult()->fullText, QStringLiteral("hello"));
    EXPECT_TRUE(rig.editors.models.back()->showLiveText());
}

} // namespace

namespace {

// A card's text recognition gives nothing when the recognition fails or is cancelled without
// an error (as the engine's queued work is at quit).
TEST(CardTextRecognition, FailedOrCancelledRecognitionGivesNothing)
{
    for (const TestSupport::NoResult how : {TestSupport::NoResult::failed, TestSupport::NoResult::cancelled}) {
        SCOPED_TRACE(TestSupport::name(how));
        CardRig rig;
        CardEnvironment env = rig.environment();
        // Has to be in place before the controller is built from the environment, so each round
        // makes its own rig and controller.
        env.recognize = [how](const QImage&) { return TestSupport::finishedWithout<OCR::OCRResult>(how); };
        QuickAccessController controller(env);
        const QUuid id = rig.show(controller, rig.capture());
        PileHost* host = controller.hostForCard(id);
        ASSERT_TRUE(host);
        QFuture<std::optional<OCR::OCRResult>> text = host->pile().card(id)->actions.recognizeText();
        ASSERT_TRUE(TestSupport::waitUntil([&] { return text.isFinished(); }));
        // A result can be read only from a future that was not cancelled and holds one. The
        // failure therefore has to arrive as an ordinary result, an empty optional, in both
        // rounds.
        ASSERT_FALSE(text.isCanceled());
        ASSERT_EQ(text.resultCount(), 1);
        EXPECT_FALSE(text.result().has_value());
    }
}

} // namespace
