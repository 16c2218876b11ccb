// A card's round trip through the editor, driven through the callbacks the editor is given.

#include "CardTestSupport.h"

#include <QJsonObject>

namespace {

using EditRoundTripTest = CardControllerTest;

// Each call makes an image with a cacheKey of its own, while copies of it share that key. The
// tests compare keys to tell which image a card or an editor holds, without looking at pixels.
QImage filled(QColor colour, QSize size = QSize(400, 300))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

AnnotationList oneMark()
{
    return AnnotationList{QJsonObject{{"kind", "arrow"}}};
}

// The card's edit action, as a click on its face runs it; the editor the fake opened for it.
const FakeCardEditors::Opened& edit(EditRoundTripTest& t, const QUuid& id)
{
    // The result refers to the newest entry in the fake's list. Tests that report later copy the
    // callbacks out first, before another edit adds an entry.
    t.card(id)->actions.onEdit();
    return t.rig.editors.opened.back();
}

TEST_F(EditRoundTripTest, EditingHoldsTheCardAndOpensTheEditorOnTheEditBaseUnderTheCardsKey)
{
    const CaptureResult capture = rig.capture();
    const QUuid id = show(capture);
    rig.clock->advance(1);
    const FakeCardEditors::Opened& opened = edit(*this, id);
    EXPECT_EQ(opened.key, id);
    EXPECT_EQ(opened.result.image.cacheKey(), capture.image.cacheKey());
    ASSERT_TRUE(opened.callbacks);
    EXPECT_TRUE(card(id)->isEditing);
    EXPECT_EQ(deadline(id), std::nullopt);
    EXPECT_TRUE(controller->editingCards().contains(id));
    // Thirty seconds is far beyond the five-second countdown, so a deadline still running unseen
    // would have ended the card by now.
    rig.clock->advance(30);
    EXPECT_NE(card(id), nullptr) << "no countdown ends a card in the editor";

    // A second click only brings the editor forward; the card stays as it is.
    const auto before = card(id);
    edit(*this, id);
    // The fake records each request to open, so the second click shows as a second entry, under
    // the same key.
    EXPECT_EQ(rig.editors.opened.size(), 2u);
    EXPECT_EQ(rig.editors.opened.back().key, id);
    EXPECT_EQ(card(id), before);
    EXPECT_TRUE(card(id)->isEditing);
}

TEST_F(EditRoundTripTest, CallbackOrdersLeaveTheCardAsTheEditorLeftIt)
{
    // One order of editor callbacks and the card it must leave behind. An expected countdown also
    // means that the card is no longer marked as editing and is gone from editingCards, so
    // countingDown drives three checks.
    struct Case {
        const char* name;
        std::function<void(const EditorCallbacks&, const QImage& flattened, const QImage& base)> report;
        bool edited;       // shows the flattened image
        bool copied;       // marked as the copied card
        int copies;        // onCopied calls, each a copy generation
        bool countingDown; // a full countdown after the reports
        std::optional<QString> savedURL;
    };
    const QString file = QStringLiteral("/saves/edited.png");
    const Case cases[] = {
        {"closed without finishing",
         [](const EditorCallbacks& c, const QImage&, const QImage&) { c.onClosed(); }, false, false, 0, true, std::nullopt},
        {"Done: edited, copied, closed",
         [](const EditorCallbacks& c, const QImage& f, const QImage& b) {
             c.onEdited(f, b, oneMark());
             c.onCopied();
             c.onClosed();
         },
         true, true, 1, true, std::nullopt},
        {"finished only",
         [](const EditorCallbacks& c, const QImage& f, const QImage& b) { c.onEdited(f, b, oneMark()); }, true, false, 0,
         true, std::nullopt},
        {"saved, still open",
         [&](const EditorCallbacks& c, const QImage& f, const QImage& b) { c.onSaved(f, b, oneMark(), file); }, true, false,
         0, false, file},
        {"saved, then closed",
         [&](const EditorCallbacks& c, const QImage& f, const QImage& b) {
             c.onSaved(f, b, oneMark(), file);
             c.onClosed();
         },
         true, false, 0, true, file},
        {"saved, then finished",
         [&](const EditorCallbacks& c, const QImage& f, const QImage& b) {
             // Finishing after a save drops the path again, so savedURL is expected to be empty
             // although onSaved had set it.
             c.onSaved(f, b, oneMark(), file);
             c.onEdited(f, b, oneMark());
         },
         true, false, 0, true, std::nullopt},
        {"copied, then finished: the mark goes with the old card",
         [&](const EditorCallbacks& c, const QImage& f, const QImage& b) {
             // The copy raises the generation by one and that stays. The edit that follows
             // rebuilds the card, and the copied mark is not carried over to it.
             c.onCopied();
             c.onEdited(f, b, oneMark());
         },
         true, false, 1, true, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CaptureResult capture = rig.capture();
        const QUuid id = show(capture);
        // Taken before the editor opens, so that the check below counts only the copies this case
        // reports.
        const int generation = card(id)->copyGeneration;
        const EditorCallbacks callbacks = *edit(*this, id).callbacks;
        // Two seconds pass between showing and reporting. A countdown merely resumed would end
        // five seconds after the show; the expected full one ends seven seconds after it.
        rig.clock->advance(2);
        const QImage flattened = filled(Qt::green);
        c.report(callbacks, flattened, capture.image);

        const auto now = card(id);
        ASSERT_NE(now, nullptr);
        EXPECT_EQ(now->image.cacheKey(), c.edited ? flattened.cacheKey() : capture.image.cacheKey());
        EXPECT_EQ(now->didCopyToClipboard, c.copied);
        EXPECT_EQ(now->copyGeneration, generation + c.copies);
        EXPECT_EQ(now->savedURL, c.savedURL);
        EXPECT_EQ(now->isEditing, !c.countingDown);
        EXPECT_EQ(now->deadline, c.countingDown ? std::optional(in(5)) : std::nullopt);
        EXPECT_EQ(controller->editingCards().contains(id), !c.countingDown);
        // A close afterwards leaves the card counting down, from where it was when finished.
        callbacks.onClosed();
        // For the card saved and still open, this close is what starts the countdown. For the
        // others the editor has already finished, and the extra close must change nothing.
        EXPECT_EQ(card(id)->deadline, in(5));
        EXPECT_FALSE(card(id)->isEditing);
        // Empties the pile and lets a second pass, so the next case does not start with this card
        // beside its own.
        controller->dismissAll();
        rig.clock->advance(1);
    }
}

// Every rebuild the editor causes keeps the freeze: the card shows its badge and stays, and
// once unfrozen it counts down again.
TEST_F(EditRoundTripTest, AFrozenCardRebuiltByItsEditorStaysFrozen)
{
    struct Case {
        const char* name;
        std::function<void(const EditorCallbacks&, const QImage& flattened, const QImage& base)> report;
    };
    const Case cases[] = {
        {"finished", [](const EditorCallbacks& c, const QImage& f, const QImage& b) { c.onEdited(f, b, oneMark()); }},
        {"saved, still open",
         [](const EditorCallbacks& c, const QImage& f, const QImage& b) {
             c.onSaved(f, b, oneMark(), QStringLiteral("/saves/edited.png"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CaptureResult capture = rig.capture();
        const QUuid id = show(capture);
        controller->toggleFreeze(id);
        ASSERT_TRUE(card(id)->isFrozen);
        const EditorCallbacks callbacks = *edit(*this, id).callbacks;
        // Taken after the editor opened, so that a difference later on comes from the report and
        // not from the start of the edit.
        const auto before = card(id);
        c.report(callbacks, filled(Qt::green), capture.image);
        callbacks.onClosed();
        ASSERT_NE(card(id), before) << "rebuilt";
        EXPECT_TRUE(card(id)->isFrozen);
        EXPECT_TRUE(controller->frozenCards().contains(id));
        // The editor is closed by now, which would start the countdown of an ordinary card; the
        // freeze has to outlast that.
        EXPECT_EQ(deadline(id), std::nullopt);
        rig.clock->advance(30);
        ASSERT_NE(card(id), nullptr) << "a frozen card stays";

        controller->toggleFreeze(id);
        EXPECT_FALSE(card(id)->isFrozen);
        EXPECT_FALSE(controller->frozenCards().contains(id));
        // Unfreezing gives the full five seconds again, although thirty have passed since the
        // edit.
        EXPECT_EQ(deadline(id), in(5));
        controller->dismissAll();
        rig.clock->advance(1);
    }
}

TEST_F(EditRoundTripTest, EditingAgainStartsFromTheBaseTheEditorReportedAndItsAnnotations)
{
    const CaptureResult capture = rig.capture();
    const QUuid id = show(capture);
    const EditorCallbacks first = *edit(*this, id).callbacks;
    // Differs from the capture in colour and size and from the flattened image too, so its key
    // shows which of the three the next edit starts from.
    const QImage cropped = filled(Qt::yellow, QSize(200, 150));
    first.onEdited(filled(Qt::green), cropped, oneMark());

    const FakeCardEditors::Opened& again = edit(*this, id);
    EXPECT_EQ(again.result.image.cacheKey(), cropped.cacheKey()) << "not the flattened image";
    // Only the image of the result is replaced; the identity and date stay those of the capture.
    EXPECT_EQ(again.result.id, capture.id);
    EXPECT_EQ(again.result.date, capture.date);
    EXPECT_EQ(again.annotations, oneMark());

    // The same base reported again keeps the result as it was.
    const EditorCallbacks second = *again.callbacks;
    // A new flattened image over the same base. The next edit must open on the base again, not on
    // the blue picture that the card now shows.
    second.onEdited(filled(Qt::blue), cropped, {});
    EXPECT_EQ(edit(*this, id).result.image.cacheKey(), cropped.cacheKey());
}

TEST_F(EditRoundTripTest, ACardPushedOutWhileEditedComesBackAsANewCardWhenFinished)
{
    const CaptureResult capture = rig.capture();
    const QUuid id = show(capture);
    const EditorCallbacks callbacks = *edit(*this, id).callbacks;
    // Four newer cards fill the pile, which holds four, so the edited card, the oldest of five, is
    // pushed out while its editor stays open.
    for (int i = 0; i < 4; ++i)
        show();
    ASSERT_EQ(card(id), nullptr);
    EXPECT_TRUE(controller->editingCards().contains(id)) << "its editor is still open";

    // A save while out of the pile is not shown anywhere.
    callbacks.onSaved(filled(Qt::cyan), capture.image, oneMark(), QStringLiteral("/saves/x.png"));
    EXPECT_EQ(card(id), nullptr);

    const QImage flattened = filled(Qt::green);
    callbacks.onEdited(flattened, capture.image, oneMark());
    rig.clock->advance(0);
    ASSERT_NE(card(id), nullptr);
    EXPECT_EQ(card(id)->image.cacheKey(), flattened.cacheKey());
    // The path from the save made while the card was out of the pile does not reach the new card.
    EXPECT_EQ(card(id)->savedURL, std::nullopt);
    EXPECT_FALSE(card(id)->isEditing);
    EXPECT_EQ(deadline(id), in(5));
    EXPECT_FALSE(controller->editingCards().contains(id));
    // ... and is edited again from the base with the annotations.
    const FakeCardEditors::Opened& again = edit(*this, id);
    // The capture's image was reported as the base, so the second edit gets that image and the
    // mark separately, not the green image with the mark drawn in.
    EXPECT_EQ(again.result.image.cacheKey(), capture.image.cacheKey());
    EXPECT_EQ(again.annotations, oneMark());
}

TEST_F(EditRoundTripTest, AClosedCardsEditorReportsNothingBack)
{
    const QUuid id = show();
    // Copied so that they can still be called once the card is gone.
    const EditorCallbacks callbacks = *edit(*this, id).callbacks;
    controller->remove(id);
    rig.clock->advance(1);
    ASSERT_EQ(card(id), nullptr);
    // Removing the card also closes its editor, so the onClosed below arrives for a card that no
    // longer exists. It must not bring the card back.
    EXPECT_EQ(rig.editors.closed.back(), id);
    callbacks.onClosed();
    rig.clock->advance(0);
    EXPECT_EQ(card(id), nullptr);
    EXPECT_TRUE(controller->liveCardIDs().isEmpty());
}

TEST_F(EditRoundTripTest, EditingACardNoPileHoldsOpensAnEditorTiedToNothing)
{
    const CaptureResult capture = rig.capture();
    const QUuid id = show(capture);
    // The action is copied out because the card, and its actions with it, is gone by the time it
    // is called.
    const auto onEdit = card(id)->actions.onEdit; // a click as the card leaves
    controller->remove(id);
    rig.clock->advance(1);
    onEdit();
    ASSERT_EQ(rig.editors.opened.size(), 1u);
    EXPECT_EQ(rig.editors.opened[0].key, id);
    // The editor still opens under the card's key, but without callbacks: there is no card it
    // could report to, and the controller does not count it as editing.
    EXPECT_FALSE(rig.editors.opened[0].callbacks);
    EXPECT_FALSE(controller->editingCards().contains(id));
}

} // namespace
