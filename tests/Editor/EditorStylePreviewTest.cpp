/*
 * Tests trying out a style on the selected annotations before settling on it. beginStylePreview()
 * records the state to return to, the preview calls change the targets and the tool's own values,
 * and then either revertStylePreview() restores that state or commitStylePreview() keeps the last
 * value. A commit with targets makes one undo step and stores the value in the defaults, while a
 * revert leaves no trace in either. Outside a begun preview, these calls have no effect. The tests
 * compare annotations, tool values, undo state and stored keys to check this.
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
using Kind = Annotation::Kind;

namespace {

class EditorStylePreview : public testing::Test {
protected:
    void SetUp() override
    {
        registerDefaults();
        EditorTestSupport::useTestFont();
        model = std::make_unique<EditorViewModel>(capture({400, 300}), Platform::Size(400, 300), QList<Annotation>{},
                                                  recognition.services());
        // Fixes the tool, so that a value committed without a selection is stored under a key
        // ending in "arrow".
        model->chooseTool(EditorTool::arrow);
    }

    static Platform::DefaultsStore& defaults() { return Platform::services().get<Platform::DefaultsStore>(); }

    // Everything a style is stored under, to tell that nothing was written.
    static QStringList storedStyleKeys()
    {
        // Looks at four prefixes for each of four tools, and at the text style, which has no tool
        // in its key. A test that may write for another tool, such as pixelate, has to add it
        // here, or the write goes unnoticed.
        QStringList keys;
        for (const QString& prefix : {PreferenceKeys::toolColorHexPrefix, PreferenceKeys::toolStrokeWidthPrefix,
                                      PreferenceKeys::toolFillStylePrefix, PreferenceKeys::toolRoundedCornersPrefix}) {
            for (EditorTool tool : {EditorTool::arrow, EditorTool::text, EditorTool::ellipse, EditorTool::blur})
                if (defaults().isStored(prefix + rawValue(tool)))
                    keys << prefix + rawValue(tool);
        }
        if (defaults().isStored(PreferenceKeys::annotationTextStyle))
            keys << PreferenceKeys::annotationTextStyle;
        return keys;
    }

    // Appends to the list, so the annotation is at index 0 only if the model was empty before. The
    // returned copy keeps the original style, to compare with after a revert or an undo.
    Annotation selectOne(const Annotation& a)
    {
        model->setAnnotations(model->annotations() + QList<Annotation>{a});
        model->setSelectedIDs({a.id});
        return a;
    }

    // Declared before the model and therefore destroyed after it, so the services the model was
    // given do not go away first.
    FakeRecognition recognition;
    std::unique_ptr<EditorViewModel> model;
};

} // namespace

TEST_F(EditorStylePreview, HoveringThenLeavingChangesNothing)
{
    const Annotation arrow = selectOne(spanning(Kind::arrow, {0, 0}, {50, 50}));
    // Remembered apart from the arrow's own colour, because a preview changes both and a revert
    // has to restore each to its own value.
    const QString toolColour = model->colorHex();
    model->setStylePopoverCount(1);
    model->beginStylePreview();
    for (const char* hex : {"#111111", "#222222", "#333333"}) {
        model->previewColor(QString::fromLatin1(hex));
        EXPECT_EQ(model->annotations()[0].colorHex, QString::fromLatin1(hex));
        EXPECT_EQ(model->colorHex(), QString::fromLatin1(hex));
    }
    model->revertStylePreview();
    EXPECT_EQ(model->annotations()[0].colorHex, arrow.colorHex);
    EXPECT_EQ(model->colorHex(), toolColour);
    EXPECT_FALSE(model->canUndo());
    EXPECT_TRUE(storedStyleKeys().isEmpty());
    EXPECT_FALSE(model->isPreviewingStyle());
    model->revertStylePreview(); // again, as closing the popover does
    // The preview is over by now, so the commit has nothing to keep and must not add an undo step.
    model->commitStylePreview();
    EXPECT_FALSE(model->canUndo());
}

TEST_F(EditorStylePreview, AClickKeepsTheValueAsOneUndoStepAndStoresIt)
{
    const Annotation arrow = selectOne(spanning(Kind::arrow, {0, 0}, {50, 50}));
    model->beginStylePreview();
    model->previewColor(QStringLiteral("#111111"));
    // The colour passed over on the way leaves no step of its own: a single undo goes from #333333
    // straight back to the original, not to #111111.
    model->previewColor(QStringLiteral("#333333"));
    model->commitStylePreview();
    EXPECT_EQ(model->annotations()[0].colorHex, QStringLiteral("#333333"));
    EXPECT_EQ(defaults().string(PreferenceKeys::toolColorHexPrefix + "arrow"), QStringLiteral("#333333"));
    // Compares the whole list, to show that committing a colour does not store the width, fill or
    // corners along with it.
    EXPECT_EQ(storedStyleKeys(), QStringList{PreferenceKeys::toolColorHexPrefix + "arrow"});
    model->undo();
    EXPECT_EQ(model->annotations()[0].colorHex, arrow.colorHex);
    EXPECT_FALSE(model->canUndo());
}

TEST_F(EditorStylePreview, WithoutTargetsAClickOnlyStoresTheTool)
{
    model->beginStylePreview();
    // Nothing is selected, so the width goes to the arrow tool alone. With no annotation changed
    // there is nothing to undo, but the value is stored all the same.
    model->previewWidth(13);
    model->commitStylePreview();
    EXPECT_FALSE(model->canUndo());
    EXPECT_EQ(defaults().doubleValue(PreferenceKeys::toolStrokeWidthPrefix + "arrow"), 13);
    EXPECT_EQ(model->lineWidth(), 13);
}

TEST_F(EditorStylePreview, TheColourAlreadyThereStillMakesAStep)
{
    const Annotation arrow = selectOne(spanning(Kind::arrow, {0, 0}, {50, 50}));
    model->beginStylePreview();
    // The commit does not compare the new value with the old one. Picking the present colour still
    // counts as a choice and makes a step, though undoing it changes nothing that can be seen.
    model->previewColor(arrow.colorHex);
    model->commitStylePreview();
    EXPECT_TRUE(model->canUndo());
    model->undo();
    EXPECT_EQ(model->annotations()[0].colorHex, arrow.colorHex);
}

TEST_F(EditorStylePreview, AFontSizeGoesThroughTheWidth)
{
    Annotation note = textAt({10, 200});
    note.lineWidth = 4;
    selectOne(note);
    // Selecting the text brings its width of 4 into the model, which is the value the revert has
    // to return to.
    ASSERT_EQ(model->lineWidth(), 4);

    model->beginStylePreview();
    // A text's font size is five times its width: the width 4 stands for size 20, and size 45 is
    // asked for as 45 / 5 = 9.
    model->previewWidth(45 / 5.0);
    EXPECT_EQ(model->annotations()[0].fontSize, 45);
    model->revertStylePreview();
    EXPECT_EQ(model->annotations()[0].fontSize, 20);
    EXPECT_EQ(model->lineWidth(), 4);

    model->beginStylePreview();
    model->previewWidth(45 / 5.0);
    model->commitStylePreview();
    EXPECT_EQ(model->annotations()[0].fontSize, 45);
    // The width is stored, not the font size, and under "text", the kind of the selected
    // annotation, although SetUp chose the arrow tool.
    EXPECT_EQ(defaults().doubleValue(PreferenceKeys::toolStrokeWidthPrefix + "text"), 9);
}

TEST_F(EditorStylePreview, ARedactionTurnsIntoTheOtherKind)
{
    model->chooseTool(EditorTool::blur);
    selectOne(spanning(Kind::blur, {0, 0}, {50, 50}));
    ASSERT_TRUE(model->hasRedactTargets());
    // What the redaction control does on a click of pixelate.
    model->beginStylePreview();
    model->previewRedactKind(Kind::pixelate);
    model->previewRedactKind(Kind::arrow); // not a redaction: ignored
    model->commitStylePreview();
    defaults().set(PreferenceKeys::redactTool, QStringLiteral("pixelate"));
    // Changes the tool after the commit without a further undo step: one undo() below turns the
    // annotation back into a blur and leaves nothing more to undo.
    model->switchRedactTool(EditorTool::pixelate);

    EXPECT_EQ(model->annotations()[0].kind, Kind::pixelate);
    EXPECT_EQ(model->tool(), EditorTool::pixelate);
    EXPECT_EQ(defaults().string(PreferenceKeys::redactTool), QStringLiteral("pixelate"));
    model->undo();
    EXPECT_EQ(model->annotations()[0].kind, Kind::blur);
    EXPECT_FALSE(model->canUndo());
}

TEST_F(EditorStylePreview, AFillReachesShapesOnlyAndComesBackOnRevert)
{
    const Annotation note = textAt({10, 200});
    const Annotation ellipse = spanning(Kind::ellipse, {0, 0}, {40, 40});
    model->setAnnotations({note, ellipse});
    // Both are selected, but a text takes no fill. The preview has to pass it over and still reach
    // the ellipse.
    model->setSelectedIDs({note.id, ellipse.id});
    const Annotation::FillStyle toolFill = model->fillStyle();

    model->beginStylePreview();
    model->previewFillStyle(Annotation::FillStyle::hatched);
    EXPECT_EQ(model->annotations()[0].fillStyle, note.fillStyle);
    EXPECT_EQ(model->annotations()[1].fillStyle, Annotation::FillStyle::hatched);
    EXPECT_EQ(model->fillStyle(), Annotation::FillStyle::hatched);
    // The control keeps showing what was in force before the preview.
    ASSERT_TRUE(model->markedStyleBaseline());
    EXPECT_EQ(model->markedStyleBaseline()->fillStyle, Annotation::FillStyle::outline);
    EXPECT_EQ(model->displayFillStyle(), Annotation::FillStyle::hatched);
    model->revertStylePreview();
    EXPECT_EQ(model->annotations()[1].fillStyle, Annotation::FillStyle::outline);
    EXPECT_EQ(model->fillStyle(), toolFill);
    EXPECT_FALSE(model->markedStyleBaseline());
}

TEST_F(EditorStylePreview, ATextStyleIsOneValueForAllTools)
{
    const Annotation note = textAt({10, 200});
    selectOne(note);
    model->beginStylePreview();
    model->previewTextStyle(Annotation::TextStyle::bubble);
    model->commitStylePreview();
    EXPECT_EQ(model->annotations()[0].textStyle, Annotation::TextStyle::bubble);
    // The key carries no tool name, unlike those for colour and width, so there is one text style
    // to store whatever tool is active.
    EXPECT_EQ(defaults().string(PreferenceKeys::annotationTextStyle), QStringLiteral("bubble"));
}

TEST_F(EditorStylePreview, ASecondBeginKeepsTheFirstBaseline)
{
    const Annotation arrow = selectOne(spanning(Kind::arrow, {0, 0}, {50, 50}));
    model->beginStylePreview();
    model->previewColor(QStringLiteral("#111111"));
    // If this call recorded the state anew, the baseline would already hold #111111 and the revert
    // would stop there instead of at the arrow's own colour.
    model->beginStylePreview(); // a row calls it again on hover
    model->previewColor(QStringLiteral("#222222"));
    model->revertStylePreview();
    EXPECT_EQ(model->annotations()[0].colorHex, arrow.colorHex);
}

TEST_F(EditorStylePreview, PreviewsOutsideAPreviewChangeNothing)
{
    const Annotation arrow = selectOne(spanning(Kind::arrow, {0, 0}, {50, 50}));
    Annotation blur = spanning(Kind::blur, {0, 0}, {5, 5});
    model->setAnnotations({arrow, blur});
    // The arrow is a target for colour and width and the blur for the redaction kind, so those
    // calls would have something to change if they were let through. No preview has begun, so
    // neither the annotations nor the tool's values may move.
    model->setSelectedIDs({arrow.id, blur.id});
    const QString colour = model->colorHex();
    const double width = model->lineWidth();
    model->previewColor(QStringLiteral("#123456"));
    model->previewWidth(17);
    model->previewFillStyle(Annotation::FillStyle::filled);
    model->previewTextStyle(Annotation::TextStyle::stroke);
    model->previewRedactKind(Kind::pixelate);
    EXPECT_EQ(model->annotations()[0].colorHex, arrow.colorHex);
    EXPECT_EQ(model->annotations()[0].lineWidth, arrow.lineWidth);
    EXPECT_EQ(model->annotations()[1].kind, Kind::blur);
    EXPECT_EQ(model->colorHex(), colour);
    EXPECT_EQ(model->lineWidth(), width);
    EXPECT_EQ(model->fillStyle(), Annotation::FillStyle::outline);
    EXPECT_NE(model->textStyle(), Annotation::TextStyle::stroke);
    EXPECT_TRUE(storedStyleKeys().isEmpty());
}

TEST_F(EditorStylePreview, ChoosingAToolEndsThePreviewAndResetsThePopoverCount)
{
    const Annotation arrow = selectOne(spanning(Kind::arrow, {0, 0}, {50, 50}));
    model->setStylePopoverCount(1);
    model->beginStylePreview();
    model->previewColor(QStringLiteral("#111111"));
    // The change of tool ends the preview as a revert and not as a commit, so the arrow gets its
    // own colour back.
    model->chooseTool(EditorTool::select);
    EXPECT_EQ(model->annotations()[0].colorHex, arrow.colorHex);
    EXPECT_EQ(model->stylePopoverCount(), 0);
    // By now the preview has ended and the count is 0; the late call must leave it there.
    model->revertStylePreview(); // the popover closing afterwards
    EXPECT_EQ(model->stylePopoverCount(), 0);
}
