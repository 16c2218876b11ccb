/*
 * Checks how the current tool, the preferences stored per tool and the annotations on the canvas
 * influence one another. A test puts annotations in place without an undo step, picks the targets
 * through the selection or lastCommittedID, and then calls a style method. The outcome is read in
 * up to three places: the annotations themselves, the value stored under a tool's key, and the
 * undo history. Text recognition is replaced by a fake that counts requests and stays pending
 * until the test finishes it.
 */
#include "Editor/EditorViewModel.h"

#include "EditorTestSupport.h"
#include "EditorViewModelTestSupport.h"
#include "FakeRecognition.h"
#include "Platform/DefaultsStore.h"
#include "Platform/Services.h"
#include "Settings/PreferenceKeys.h"

#include <gtest/gtest.h>

#include <memory>

using namespace EditorViewModelTestSupport;
using Platform::Point;
using Kind = Annotation::Kind;

namespace {

// Opens a fresh 400 by 300 editor for each test. The defaults have to be registered before the
// model is created, because a new model takes its tool and style from them.
class EditorToolStyle : public testing::Test {
protected:
    void SetUp() override
    {
        registerDefaults();
        EditorTestSupport::useTestFont();
        model = open();
    }

    // Can be called again inside a test to see what a second editor makes of the preferences
    // changed so far. Both editors then share the same recognition fake, so its counter runs on
    // across them.
    std::unique_ptr<EditorViewModel> open()
    {
        return std::make_unique<EditorViewModel>(capture({400, 300}), Platform::Size(400, 300), QList<Annotation>{},
                                                 recognition.services());
    }

    static Platform::DefaultsStore& defaults() { return Platform::services().get<Platform::DefaultsStore>(); }
    // The optional lets a test tell a key that has no string from one that holds a string.
    static std::optional<QString> stored(const QString& key) { return defaults().string(key); }

    // Adds annotations as a user edit would leave them, without an undo step.
    void add(const QList<Annotation>& annotations) { model->setAnnotations(model->annotations() + annotations); }

    // Font size and line width are set separately here, although the editor ties them together at
    // five to one when it changes a width.
    static Annotation text(double fontSize, double lineWidth = 4)
    {
        Annotation a = textAt({10, 200}, QStringLiteral("Note"), fontSize);
        a.lineWidth = lineWidth;
        return a;
    }

    // Declared before the model so that it is destroyed after it: the model is built on services
    // that come from this object.
    FakeRecognition recognition;
    std::unique_ptr<EditorViewModel> model;
};

} // namespace

TEST_F(EditorToolStyle, ThePresetsAndTheBounds)
{
    EXPECT_EQ(EditorViewModel::sizePresets, (std::array<double, 6>{2, 4, 6, 9, 13, 18}));
    model->chooseTool(EditorTool::pen);
    model->setLineWidth(20);
    model->adjustLineWidth(1);
    EXPECT_EQ(model->lineWidth(), 20);
    // A step down from 1.5 would give 0.5, so the lower bound of 1 takes over. The bounded value
    // is also the one that gets stored for the pen.
    model->setLineWidth(1.5);
    model->adjustLineWidth(-1);
    EXPECT_EQ(model->lineWidth(), 1);
    EXPECT_EQ(defaults().doubleValue(PreferenceKeys::toolStrokeWidthPrefix + "pen"), 1);
}

TEST_F(EditorToolStyle, ChoosingCropAndLeavingIt)
{
    // Seeding another tool shows that crop does not record itself as the last tool used, while the
    // arrow chosen afterwards does.
    defaults().set(PreferenceKeys::lastEditorTool, QStringLiteral("line"));
    model->chooseTool(EditorTool::crop);
    // Cropping starts from the whole image, and leaving the crop tool discards the rectangle.
    EXPECT_EQ(model->cropRect(), Platform::Rect(0, 0, 400, 300));
    EXPECT_EQ(stored(PreferenceKeys::lastEditorTool), QStringLiteral("line"));
    EXPECT_FALSE(model->drawsThroughInk);
    model->chooseTool(EditorTool::arrow);
    EXPECT_EQ(model->cropRect(), std::nullopt);
    EXPECT_EQ(stored(PreferenceKeys::lastEditorTool), QStringLiteral("arrow"));
    EXPECT_TRUE(model->drawsThroughInk);
}

TEST_F(EditorToolStyle, ChoosingSelectKeepsTheSelectionAndEveryChoiceForgetsTheLastDrawn)
{
    const Annotation a = spanning(Kind::arrow, {0, 0}, {10, 10});
    const Annotation b = spanning(Kind::line, {0, 0}, {10, 10});
    add({a, b});
    model->setSelectedIDs({a.id, b.id});
    model->lastCommittedID = a.id;
    // The select tool works on what is already selected, so the selection stays. The last drawn
    // annotation is forgotten all the same, which keeps later style changes from reaching it.
    model->chooseTool(EditorTool::select);
    EXPECT_EQ(model->selectedIDs().size(), 2);
    EXPECT_EQ(model->lastCommittedID, std::nullopt);

    model->setSelectedIDs({});
    model->lastCommittedID = a.id;
    model->chooseTool(EditorTool::arrow);
    EXPECT_EQ(model->lastCommittedID, std::nullopt);
    // With nothing selected and no last drawn annotation there is no target. The colour then
    // becomes the arrow tool's stored colour, and no undo step is recorded.
    model->applyColor(QStringLiteral("#00FF00")); // reaches no annotation
    EXPECT_EQ(model->annotations()[0].colorHex, a.colorHex);
    EXPECT_EQ(stored(PreferenceKeys::toolColorHexPrefix + "arrow"), QStringLiteral("#00FF00"));
    EXPECT_FALSE(model->canUndo());

    model->setSelectedIDs({a.id});
    model->chooseTool(EditorTool::pen);
    EXPECT_TRUE(model->selectedIDs().isEmpty());
}

TEST_F(EditorToolStyle, ChoosingAToolLoadsItsStoredStyle)
{
    // These two stored fills contradict what the tools stand for, and both are ignored below: one
    // rectangle tool gives outline and the other filled, whatever is stored. The ellipse does
    // follow its stored fill.
    defaults().set(PreferenceKeys::toolFillStylePrefix + "rectangle", QStringLiteral("hatched"));
    defaults().set(PreferenceKeys::toolFillStylePrefix + "rectangleFilled", QStringLiteral("outline"));
    defaults().set(PreferenceKeys::toolColorHexPrefix + "ellipse", QStringLiteral("#112233"));
    defaults().set(PreferenceKeys::toolStrokeWidthPrefix + "ellipse", 7.0);
    defaults().set(PreferenceKeys::toolRoundedCornersPrefix + "ellipse", true);
    defaults().set(PreferenceKeys::toolFillStylePrefix + "ellipse", QStringLiteral("translucent"));

    model->chooseTool(EditorTool::rectangleFilled);
    EXPECT_EQ(model->fillStyle(), Annotation::FillStyle::filled);
    EXPECT_EQ(model->lineWidth(), 2); // the rectangles' own fallback
    model->chooseTool(EditorTool::rectangle);
    EXPECT_EQ(model->fillStyle(), Annotation::FillStyle::outline);
    model->chooseTool(EditorTool::ellipse);
    EXPECT_EQ(model->colorHex(), QStringLiteral("#112233"));
    EXPECT_EQ(model->lineWidth(), 7);
    EXPECT_TRUE(model->roundedCorners());
    EXPECT_EQ(model->fillStyle(), Annotation::FillStyle::translucent);

    // A redaction tool is recorded twice, as the last tool and as the preferred redaction, so the
    // latter survives a change to some other tool.
    model->chooseTool(EditorTool::blur);
    EXPECT_EQ(stored(PreferenceKeys::lastEditorTool), QStringLiteral("blur"));
    EXPECT_EQ(stored(PreferenceKeys::redactTool), QStringLiteral("blur"));
}

TEST_F(EditorToolStyle, TheHighlighterAsksForTextOnce)
{
    model->chooseTool(EditorTool::highlighter);
    EXPECT_EQ(recognition.recognitions, 1);
    EXPECT_TRUE(model->isRunningOCR());
    // Recognition started for the highlighter runs in the background and is not reported as a text
    // extraction.
    EXPECT_FALSE(model->isExtractingText());
    // The first request is still pending here, so choosing the tool again must not start a second
    // one.
    model->chooseTool(EditorTool::highlighter);
    EXPECT_EQ(recognition.recognitions, 1);
    // An empty result counts as an attempt too. Without that flag, an image without text would be
    // scanned again at each choice of the highlighter.
    recognition.finish(OCR::OCRResult{}); // nothing found
    EXPECT_TRUE(model->didAttemptHighlighterOCR);
    model->chooseTool(EditorTool::highlighter);
    EXPECT_EQ(recognition.recognitions, 1);

    // A view model that opens with the highlighter starts one at once.
    defaults().set(PreferenceKeys::lastEditorTool, QStringLiteral("highlighter"));
    // The attempt flag belongs to one model, so the new editor asks for itself and the shared
    // counter goes from 1 to 2.
    const auto other = open();
    EXPECT_EQ(recognition.recognitions, 2);
    EXPECT_TRUE(other->isRunningOCR());
}

TEST_F(EditorToolStyle, ChoosingAToolHidesTheTextLayerAndEndsAPreview)
{
    add({spanning(Kind::arrow, {0, 0}, {10, 10})});
    model->setSelectedIDs({model->annotations()[0].id});
    model->setShowLiveText(true);
    model->setStylePopoverCount(2);
    model->beginStylePreview();
    model->previewColor(QStringLiteral("#0000FF"));
    // The select tool keeps the selection, so the previewed arrow is still selected when the
    // preview ends. Its colour must go back all the same, as a preview is not a committed edit.
    model->chooseTool(EditorTool::select);
    EXPECT_FALSE(model->showLiveText());
    EXPECT_EQ(model->stylePopoverCount(), 0);
    EXPECT_FALSE(model->isPreviewingStyle());
    EXPECT_EQ(model->annotations()[0].colorHex, QStringLiteral("#FF3B30"));
}

TEST_F(EditorToolStyle, AFilledRectangleKeepsItsStyleUnderTheRectangleTool)
{
    model->chooseTool(EditorTool::rectangleFilled);
    model->setColorHex(QStringLiteral("#FF0000"));
    // The press records the undo step and the drag adds none. Together with the colour change
    // below that makes two steps, which the two undos use up.
    const auto id = model->begin({10, 10});
    model->extend({60, 60}, false);
    model->lastCommittedID = id;

    // The target is a rectangle annotation, so its colour goes under the rectangle key even though
    // the filled tool is the current one.
    model->applyColor(QStringLiteral("#34C759"));
    EXPECT_EQ(model->annotations()[0].colorHex, QStringLiteral("#34C759"));
    EXPECT_EQ(stored(PreferenceKeys::toolColorHexPrefix + "rectangle"), QStringLiteral("#34C759"));
    EXPECT_EQ(stored(PreferenceKeys::toolColorHexPrefix + "rectangleFilled"), std::nullopt);
    model->undo();
    EXPECT_EQ(model->annotations()[0].colorHex, QStringLiteral("#FF0000"));
    model->undo(); // the press
    EXPECT_TRUE(model->annotations().isEmpty());
    EXPECT_FALSE(model->canUndo());
}

TEST_F(EditorToolStyle, TheColourTheTargetsHaveIsStoredWithoutAnUndoStep)
{
    Annotation box = spanning(Kind::rectangle, {0, 0}, {50, 50});
    box.colorHex = QStringLiteral("#34C759");
    add({box});
    model->lastCommittedID = box.id;
    // The box already has this colour, so there is nothing to undo, but the choice is still
    // remembered for the next rectangle.
    model->applyColor(QStringLiteral("#34C759"));
    EXPECT_EQ(stored(PreferenceKeys::toolColorHexPrefix + "rectangle"), QStringLiteral("#34C759"));
    EXPECT_FALSE(model->canUndo());
    model->applyColor(QStringLiteral("#34c759")); // compared exactly: another colour
    EXPECT_EQ(model->annotations()[0].colorHex, QStringLiteral("#34c759"));
    EXPECT_TRUE(model->canUndo());
}

TEST_F(EditorToolStyle, AMixedSelectionTakesTheWidthUnderTheCurrentTool)
{
    // The selection holds two kinds with no tool in common, so the width is stored under the
    // current tool, here the line.
    model->chooseTool(EditorTool::line);
    const Annotation blur = spanning(Kind::blur, {0, 0}, {10, 10});
    const Annotation note = text(20);
    add({blur, note});
    model->setSelectedIDs({blur.id, note.id});
    // Text takes its font size from the width, five times over: 3 gives 15. A width of 2 would
    // give 10, and the floor of 14 applies instead.
    model->setLineWidth(3);
    EXPECT_EQ(model->annotations()[0].lineWidth, 3);
    EXPECT_EQ(model->annotations()[1].lineWidth, 3);
    EXPECT_EQ(model->annotations()[1].fontSize, 15);
    EXPECT_EQ(defaults().doubleValue(PreferenceKeys::toolStrokeWidthPrefix + "line"), 3);
    model->setLineWidth(2);
    EXPECT_EQ(model->annotations()[1].fontSize, 14); // never below 14
    // setLineWidth records no undo step by itself, unlike adjustLineWidth and setSizePreset when
    // they have targets.
    EXPECT_FALSE(model->canUndo());
}

TEST_F(EditorToolStyle, SizePresets)
{
    const Annotation note = text(10, 2);
    add({note});
    model->setSelectedIDs({note.id});
    // The argument is an index into sizePresets, counted from zero, so 3 picks the width 9. With a
    // lone text selected, the width is stored under the text key.
    model->setSizePreset(3);
    EXPECT_EQ(model->annotations()[0].lineWidth, 9);
    EXPECT_EQ(model->annotations()[0].fontSize, 45); // a font size of 45 is the width 9
    EXPECT_EQ(defaults().doubleValue(PreferenceKeys::toolStrokeWidthPrefix + "text"), 9);
    // Indices outside 0 to 5 are ignored. They change no width and add no undo step, which leaves
    // the single step from the valid preset.
    model->setSizePreset(6);
    model->setSizePreset(-1);
    EXPECT_EQ(model->lineWidth(), 9);
    // Counting the steps also uses them up, and the canUndo check at the end relies on that.
    EXPECT_EQ(undoSteps(*model), 1);

    model->setSelectedIDs({});
    model->chooseTool(EditorTool::arrow);
    model->setSizePreset(0);
    EXPECT_EQ(model->lineWidth(), 2);
    EXPECT_EQ(defaults().doubleValue(PreferenceKeys::toolStrokeWidthPrefix + "arrow"), 2);
    EXPECT_FALSE(model->canUndo());
}

TEST_F(EditorToolStyle, WidthStepsStartFromTheToolAndRecordAStepWithTargets)
{
    // The arrow's width of 9 differs from the tool's 4 on purpose. A step up gives 5 and not 10,
    // so the tool's width is the starting point.
    Annotation wide = spanning(Kind::arrow, {0, 0}, {10, 10}, 9);
    add({wide});
    model->chooseTool(EditorTool::select);
    model->setSelectedIDs({wide.id});
    ASSERT_EQ(model->lineWidth(), 4); // the select tool's width
    model->adjustLineWidth(1);
    EXPECT_EQ(model->annotations()[0].lineWidth, 5);
    EXPECT_EQ(model->lineWidth(), 5);
    // This jump to 20 leaves no undo step. The two counted below come from the two adjustLineWidth
    // calls, the second of which was stopped by the upper bound.
    model->setLineWidth(20);
    model->adjustLineWidth(1); // already at the top: still one undo step
    EXPECT_EQ(undoSteps(*model), 2);
}

TEST_F(EditorToolStyle, TheDraftWidthGoesToTheAnnotationBeingDrawn)
{
    model->chooseTool(EditorTool::pen);
    const auto id = model->begin({0, 0});
    ASSERT_TRUE(id);
    // The width reaches the annotation named by the id, and is stored for the pen as well.
    model->setDraftLineWidth(12, *id);
    EXPECT_EQ(model->annotations()[0].lineWidth, 12);
    EXPECT_EQ(defaults().doubleValue(PreferenceKeys::toolStrokeWidthPrefix + "pen"), 12);
    // An id that matches no annotation still changes the tool's width to 7, while the drawn stroke
    // keeps its 12.
    model->setDraftLineWidth(7, QUuid::createUuid());
    EXPECT_EQ(model->lineWidth(), 7);
    EXPECT_EQ(model->annotations()[0].lineWidth, 12);
}

TEST_F(EditorToolStyle, DisplayedValues)
{
    // 20 and 20.4 are close enough to be shown as one size, while 20 and 20.5 count as different.
    Annotation a = text(20);
    Annotation b = text(20.4);
    Annotation c = text(20.5);
    a.colorHex = QStringLiteral("#aabbcc");
    b.colorHex = QStringLiteral("#AABBCC");
    a.textStyle = Annotation::TextStyle::bubble;
    Annotation committed = text(33);
    add({a, b, c, committed});
    model->chooseTool(EditorTool::select);
    model->setLineWidth(6);

    model->setSelectedIDs({a.id, b.id});
    EXPECT_EQ(model->displayFontSize(), 20);
    // Colours that differ just in letter case are shown as one colour here, although applyColor
    // treats them as different.
    EXPECT_EQ(model->displayColorHex(), QStringLiteral("#aabbcc"));
    EXPECT_EQ(model->displayTextStyle(), model->textStyle()); // differing styles: the tool's
    model->setSelectedIDs({a.id, c.id});
    EXPECT_EQ(model->displayFontSize(), 30); // not one size: the tool's width times 5
    // The last drawn annotation takes precedence over the selection: a and c are still selected,
    // yet its size of 33 is shown.
    model->lastCommittedID = committed.id;
    EXPECT_EQ(model->displayFontSize(), 33);

    // Kinds a value does not apply to are passed over.
    const Annotation ellipse = spanning(Kind::ellipse, {0, 0}, {5, 5});
    Annotation hatched = spanning(Kind::rectangle, {0, 0}, {5, 5});
    hatched.fillStyle = Annotation::FillStyle::hatched;
    hatched.rounded = true;
    add({ellipse, hatched});
    // Text has no fill or corners, so the hatched rectangle alone decides. With the ellipse below,
    // two fills disagree and the tool's own is shown.
    model->setSelectedIDs({a.id, hatched.id});
    EXPECT_EQ(model->displayFillStyle(), Annotation::FillStyle::hatched);
    EXPECT_TRUE(model->displayRounded());
    model->setSelectedIDs({ellipse.id, hatched.id});
    EXPECT_EQ(model->displayFillStyle(), model->fillStyle());
}

TEST_F(EditorToolStyle, TheRedactionKindShown)
{
    defaults().set(PreferenceKeys::redactTool, QStringLiteral("Blur"));
    model->chooseTool(EditorTool::arrow);
    EXPECT_EQ(model->displayRedactKind(), Kind::pixelate); // only "blur" exactly is blur
    // The stored choice is read when asked for, so a change shows up without choosing a tool
    // again.
    defaults().set(PreferenceKeys::redactTool, QStringLiteral("blur"));
    EXPECT_EQ(model->displayRedactKind(), Kind::blur);
    model->chooseTool(EditorTool::pixelate);
    EXPECT_EQ(model->displayRedactKind(), Kind::pixelate);
    const Annotation blur = spanning(Kind::blur, {0, 0}, {5, 5});
    add({blur});
    // A last drawn redaction wins over the current tool: the tool is pixelate, but the blur on the
    // canvas decides what is shown.
    model->lastCommittedID = blur.id;
    EXPECT_EQ(model->displayRedactKind(), Kind::blur);
    EXPECT_TRUE(model->hasRedactTargets());
}

TEST_F(EditorToolStyle, TheDimLevelReachesEverySpotlightWhenOneIsSelected)
{
    const Annotation one = spanning(Kind::spotlight, {0, 0}, {5, 5});
    const Annotation two = spanning(Kind::spotlight, {50, 50}, {60, 60});
    const Annotation box = spanning(Kind::rectangle, {0, 0}, {5, 5});
    add({one, two, box});

    // A selection that also holds another kind changes no spotlight. The level is stored as the
    // default, and both spotlights keep 0.5.
    model->setSelectedIDs({one.id, box.id});
    model->setDimLevel(0.3);
    EXPECT_EQ(defaults().doubleValue(PreferenceKeys::annotationDimLevel), 0.3);
    EXPECT_EQ(model->annotations()[0].dimLevel, 0.5);
    model->setSelectedIDs({box.id});
    model->setDimLevel(0.3);
    EXPECT_EQ(model->annotations()[1].dimLevel, 0.5);
    EXPECT_FALSE(model->canUndo());

    // With a spotlight selected on its own, the level also goes to the unselected one, so all
    // spotlights share one dim level. Values are held between 0.1 and 0.9, so 0.95 becomes 0.9.
    model->setSelectedIDs({one.id});
    model->setDimLevel(0.95);
    EXPECT_EQ(model->annotations()[0].dimLevel, 0.9);
    EXPECT_EQ(model->annotations()[1].dimLevel, 0.9);
    EXPECT_EQ(defaults().doubleValue(PreferenceKeys::annotationDimLevel), 0.9);
    model->setDimLevel(0.9); // unchanged: no second step
    model->setDimLevel(0.01);
    EXPECT_EQ(model->annotations()[1].dimLevel, 0.1);
    // The two steps belong to 0.95 and 0.01. The calls made with the box selected recorded none.
    EXPECT_EQ(undoSteps(*model), 2);
}

TEST_F(EditorToolStyle, SwitchingBetweenTheRedactionTools)
{
    model->chooseTool(EditorTool::arrow);
    // The switch works just between redaction tools, so it is ignored while the arrow is current,
    // and again below when the arrow is the target.
    model->switchRedactTool(EditorTool::pixelate);
    EXPECT_EQ(model->tool(), EditorTool::arrow);

    model->chooseTool(EditorTool::blur);
    const Annotation kept = spanning(Kind::arrow, {0, 0}, {5, 5});
    add({kept});
    model->lastCommittedID = kept.id;
    model->setColorHex(QStringLiteral("#010203"));
    // Unlike chooseTool, the switch keeps the last drawn annotation and the current colour, but it
    // does store the new tool under both keys.
    model->switchRedactTool(EditorTool::pixelate);
    EXPECT_EQ(model->tool(), EditorTool::pixelate);
    EXPECT_EQ(stored(PreferenceKeys::lastEditorTool), QStringLiteral("pixelate"));
    EXPECT_EQ(stored(PreferenceKeys::redactTool), QStringLiteral("pixelate"));
    EXPECT_EQ(model->lastCommittedID, kept.id);
    EXPECT_EQ(model->colorHex(), QStringLiteral("#010203")); // no style loaded
    model->switchRedactTool(EditorTool::arrow);
    EXPECT_EQ(model->tool(), EditorTool::pixelate);
}
