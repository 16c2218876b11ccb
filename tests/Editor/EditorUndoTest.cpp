/*
 * Checks the undo and redo history of the view model and the state a newly opened editor starts
 * with. An edit pushes a snapshot first and then changes the list; undo and redo swap snapshots,
 * clear the selection and recompute the step counter from the badges present. Annotations passed
 * in at creation act as if they had been added one by one, so each can be undone. While the canvas
 * is editing text, undo and redo go to the text and leave this history alone.
 */
#include "Editor/EditorViewModel.h"

#include "EditorViewModelTestSupport.h"
#include "Platform/DefaultsStore.h"
#include "Platform/Services.h"
#include "Settings/PreferenceKeys.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

using namespace EditorViewModelTestSupport;
using Platform::Point;
using Kind = Annotation::Kind;

namespace {

Annotation step(std::int64_t number)
{
    Annotation a = spanning(Kind::step, {10, 10}, {10, 10});
    a.stepNumber = number;
    return a;
}

// Reduces the list to its kind names in order, so that a failed check shows readable text.
QStringList kinds(const EditorViewModel& model)
{
    QStringList names;
    for (const Annotation& a : model.annotations())
        names.append(rawValue(a.kind));
    return names;
}

class EditorUndo : public testing::Test {
protected:
    void SetUp() override { registerDefaults(); }

    static std::unique_ptr<EditorViewModel> open(const QList<Annotation>& initial = {})
    {
        // The capture has 200 by 100 pixels but is shown at 100 by 50, so positions are in units
        // of two pixels.
        return std::make_unique<EditorViewModel>(capture({200, 100}, 2), Platform::Size(100, 50), initial);
    }

    static Platform::DefaultsStore& defaults() { return Platform::services().get<Platform::DefaultsStore>(); }

    // One user edit: a recorded step, then the change.
    static void add(EditorViewModel& model, const Annotation& a)
    {
        // The snapshot has to be taken before the list changes, otherwise undo would return to the
        // state that already holds the new annotation.
        model.pushUndo();
        QList<Annotation> list = model.annotations();
        list.append(a);
        model.setAnnotations(list);
    }
};

} // namespace

TEST_F(EditorUndo, CreationTakesTheImageAndItsScales)
{
    const auto model = open();
    EXPECT_EQ(model->displaySize(), Platform::Size(100, 50));
    // 200 pixels across 100 units of display width give the scale of 2.
    EXPECT_DOUBLE_EQ(model->exportScale(), 2);
    EXPECT_DOUBLE_EQ(model->capturePixelScale(), 2);
    EXPECT_EQ(model->workspace(), Platform::Rect(0, 0, 100, 50));
    EXPECT_FALSE(model->canUndo());
    EXPECT_FALSE(model->canRedo());
    EXPECT_EQ(model->stepCounter, 1);
}

TEST_F(EditorUndo, ReopenedAnnotationsComeOffOneUndoAtATime)
{
    const auto model = open({spanning(Kind::arrow, {0, 0}, {5, 5}), spanning(Kind::blur, {0, 0}, {5, 5}), step(2)});
    EXPECT_TRUE(model->canUndo());
    EXPECT_FALSE(model->canRedo());
    // There are three annotations but four undos. The last one finds nothing to take off, leaves
    // the list empty and must not disturb the redo steps.
    const QStringList expected[] = {{"arrow", "blur"}, {"arrow"}, {}, {}};
    for (const QStringList& left : expected) {
        model->undo();
        EXPECT_EQ(kinds(*model), left);
        EXPECT_TRUE(model->canRedo());
    }
    EXPECT_FALSE(model->canUndo());
    // Redo brings them back in order; the remaining redo steps survive each redo.
    model->redo();
    EXPECT_EQ(kinds(*model), QStringList{"arrow"});
    EXPECT_TRUE(model->canRedo());
    model->redo();
    model->redo();
    EXPECT_EQ(kinds(*model), (QStringList{"arrow", "blur", "step"}));
    EXPECT_FALSE(model->canRedo());
    model->redo(); // nothing left
    EXPECT_EQ(model->annotations().size(), 3);
}

TEST_F(EditorUndo, StepCounterFollowsTheBadges)
{
    // The counter is one above the highest badge, wherever that badge is in the list: 2 and 5 give
    // 6, and so do 5 and 1. Other kinds do not count, so a list without badges gives 1.
    EXPECT_EQ(open({step(2), spanning(Kind::pen, {0, 0}, {1, 1}), step(5)})->stepCounter, 6);
    EXPECT_EQ(open({step(5), step(1)})->stepCounter, 6);
    EXPECT_EQ(open({spanning(Kind::pen, {0, 0}, {1, 1})})->stepCounter, 1);

    const auto model = open({step(1), step(5)});
    // The counter is derived again after each undo and redo. With badge 1 left it falls to 2, and
    // once both badges are back it is 6 again.
    model->undo(); // badge 5 gone
    EXPECT_EQ(model->stepCounter, 2);
    model->undo(); // no badge left
    EXPECT_EQ(model->stepCounter, 1);
    model->redo();
    model->redo();
    EXPECT_EQ(model->stepCounter, 6);
}

TEST_F(EditorUndo, OpeningToolComesFromTheLastOneUsed)
{
    defaults().set(PreferenceKeys::toolStrokeWidthPrefix + "highlighter", 7.0);
    const struct {
        // Crop, an unknown name and a missing value all fall back to the arrow, so an editor never
        // opens in the middle of cropping.
        std::optional<QString> stored;
        EditorTool tool;
        double lineWidth;
    } cases[] = {
        {std::nullopt, EditorTool::arrow, 4},
        {QStringLiteral("crop"), EditorTool::arrow, 4},
        {QStringLiteral("lasso"), EditorTool::arrow, 4},
        {QStringLiteral("highlighter"), EditorTool::highlighter, 7},
        {QStringLiteral("rectangle"), EditorTool::rectangle, 2},
    };
    for (const auto& c : cases) {
        // The preferences outlast each model, so the case without a value has to remove the key
        // explicitly.
        if (c.stored)
            defaults().set(PreferenceKeys::lastEditorTool, *c.stored);
        else
            defaults().remove(PreferenceKeys::lastEditorTool);
        const auto model = open();
        EXPECT_EQ(model->tool(), c.tool) << c.stored.value_or("(none)").toStdString();
        EXPECT_DOUBLE_EQ(model->lineWidth(), c.lineWidth) << c.stored.value_or("(none)").toStdString();
        if (c.tool == EditorTool::highlighter) {
            EXPECT_EQ(model->colorHex(), QStringLiteral("#FFDC2C"));
        }
    }
}

TEST_F(EditorUndo, ANewEditAfterUndoDropsTheRedoHistory)
{
    const auto model = open();
    // The spy is attached before the edits. The first two add nothing to its count, because
    // canRedo was false and stays false.
    QSignalSpy canRedo(model.get(), &EditorViewModel::canRedoChanged);
    add(*model, spanning(Kind::arrow, {0, 0}, {5, 5}));
    add(*model, spanning(Kind::line, {0, 0}, {5, 5}));
    model->undo();
    EXPECT_TRUE(model->canRedo());
    add(*model, spanning(Kind::pen, {0, 0}, {5, 5}));
    EXPECT_FALSE(model->canRedo());
    EXPECT_EQ(canRedo.count(), 2); // on, then off again
    // The undone line must not come back: with the redo history dropped, this call does nothing.
    model->redo();
    EXPECT_EQ(kinds(*model), (QStringList{"arrow", "pen"}));
}

TEST_F(EditorUndo, UndoAndRedoLeaveNothingSelected)
{
    const auto model = open({spanning(Kind::arrow, {0, 0}, {5, 5}), spanning(Kind::line, {0, 0}, {5, 5})});
    const QUuid first = model->annotations().first().id;
    // The arrow still exists after the undo, which removes the line. The selection is cleared even
    // so, and not just because its annotation has gone.
    model->setSelectedIDs({first});
    model->undo();
    EXPECT_TRUE(model->selectedIDs().isEmpty());
    model->setSelectedIDs({first});
    model->redo();
    EXPECT_TRUE(model->selectedIDs().isEmpty());
}

TEST_F(EditorUndo, UndoOfAnAnnotationEditKeepsTextAndCaches)
{
    const auto model = open();
    const qint64 image = model->baseImage().cacheKey();
    // A cache key changes when an image is modified or replaced. Equal keys after the undo show
    // that the blurred copy was not computed again.
    const qint64 blurred = model->blurredFull().cacheKey();
    model->setOcrResult(OCR::OCRResult{QStringLiteral("hello"), {}, false});
    model->setShowLiveText(true);
    add(*model, spanning(Kind::arrow, {0, 0}, {5, 5}));
    model->undo();
    ASSERT_TRUE(model->ocrResult());
    EXPECT_EQ(model->ocrResult()->fullText, QStringLiteral("hello"));
    EXPECT_TRUE(model->showLiveText());
    EXPECT_EQ(model->blurredFull().cacheKey(), blurred);
    EXPECT_EQ(model->baseImage().cacheKey(), image); // the snapshot shared the pixels
}

TEST_F(EditorUndo, WhileTextIsTypedUndoBelongsToTheText)
{
    // After one undo there is a step left in both directions, so a call that wrongly reached the
    // annotation history would change the list.
    const auto model = open({spanning(Kind::arrow, {0, 0}, {5, 5}), spanning(Kind::text, {0, 0}, {5, 5})});
    model->undo(); // one redo step to keep an eye on
    auto canvas = std::make_unique<FakeCanvas>();
    model->setCanvasView(canvas.get());
    EXPECT_EQ(model->canvasView(), canvas.get());
    canvas->editing = true;

    // In the first case the text has nothing to undo or redo. The calls must then do nothing at
    // all instead of falling through to the annotations.
    const struct {
        bool canUndo, canRedo;
        int undos, redos;
    } cases[] = {{false, false, 0, 0}, {true, true, 1, 1}};
    for (const auto& c : cases) {
        canvas->textCanUndo = c.canUndo;
        canvas->textCanRedo = c.canRedo;
        canvas->textUndos = canvas->textRedos = 0;
        model->undo();
        model->redo();
        EXPECT_EQ(canvas->textUndos, c.undos);
        EXPECT_EQ(canvas->textRedos, c.redos);
        EXPECT_EQ(kinds(*model), QStringList{"arrow"});
        EXPECT_TRUE(model->canUndo());
        EXPECT_TRUE(model->canRedo());
    }

    // Once the typing ends, the annotation history is back in charge.
    EXPECT_TRUE(canvas->finishTextEditing());
    model->redo();
    EXPECT_EQ(kinds(*model), (QStringList{"arrow", "text"}));

    // A canvas that went away is not consulted.
    canvas->editing = true;
    canvas.reset();
    EXPECT_EQ(model->canvasView(), nullptr);
    model->undo();
    EXPECT_EQ(kinds(*model), QStringList{"arrow"});
}

TEST_F(EditorUndo, ShiftEverythingMovesEveryPosition)
{
    Annotation arrow = spanning(Kind::arrow, {1, 2}, {3, 4});
    arrow.curveControl = Point{5, 6};
    Annotation highlight = spanning(Kind::highlighter, {0, 0}, {10, 0});
    highlight.snappedRects = {{1, 1, 4, 2}};
    highlight.rotation = 0.5;
    const auto model = open({arrow, highlight});
    QSignalSpy changed(model.get(), &EditorViewModel::annotationsChanged);
    // Positions move by (-10, 20), so (1, 2) becomes (-9, 22), and the control point and the
    // snapped rectangles follow. Sizes and the rotation are no positions and stay the same.
    model->shiftEverything({-10, 20});
    const Annotation& a = model->annotations()[0];
    EXPECT_EQ(a.points, (QList<Point>{{-9, 22}, {-7, 24}}));
    EXPECT_EQ(a.curveControl, (Point{-5, 26}));
    const Annotation& h = model->annotations()[1];
    EXPECT_EQ(h.snappedRects, (QList<Platform::Rect>{{-9, 21, 4, 2}}));
    EXPECT_DOUBLE_EQ(h.rotation, 0.5);
    // The whole shift is announced once, not once per annotation.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(model->canUndo()); // only the reopened steps: no new one
    // Takes off the highlight, which was the last of the two reopened annotations, and so confirms
    // that the shift added no step in between.
    model->undo();
    EXPECT_EQ(model->annotations().size(), 1);
}
