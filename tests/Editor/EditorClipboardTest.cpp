/*
 * Drives an editor model through copy, paste, duplicate, delete and picture drop, then checks the
 * resulting annotations, selection, tool and undo history. Two clipboards are in play: a single
 * copied annotation goes to one that editor models share, while the finished image goes to the
 * system clipboard. Coordinates are in points with y pointing up, so a paste that lands right and
 * down adds to x and subtracts from y. Annotation lists are set directly, which records no undo
 * step, so the undo checks see just the action under test.
 */
#include "Editor/EditorViewModel.h"

#include "EditorViewModelTestSupport.h"

#include <QClipboard>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <memory>

using namespace EditorViewModelTestSupport;
using Platform::Point;
using Kind = Annotation::Kind;

namespace {

// The system clipboard starts each test with the text "before". A copy that should not touch it
// can then be told from one that does.
class EditorClipboard : public testing::Test {
protected:
    void SetUp() override
    {
        registerDefaults();
        model = open();
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    }

    // The capture gets as many pixels as the display has points, so sizes in points and in pixels
    // agree here.
    static std::unique_ptr<EditorViewModel> open(Platform::Size display = {400, 300})
    {
        return std::make_unique<EditorViewModel>(capture({int(display.width), int(display.height)}), display, QList<Annotation>{});
    }

    static Annotation step(Point at, std::int64_t number)
    {
        Annotation a = spanning(Kind::step, at, at, 4);
        a.stepNumber = number;
        return a;
    }

    // Copies `a` to the annotation clipboard the way a user does: select it alone, Copy.
    static void copy(EditorViewModel& m, const Annotation& a)
    {
        // The annotation has to be in the model's list before its id is selected, and it stays
        // there after the copy. Tests that count annotations must include it.
        QList<Annotation> list = m.annotations();
        list.append(a);
        m.setAnnotations(list);
        m.setSelectedID(a.id);
        m.handleCopy();
    }

    std::unique_ptr<EditorViewModel> model;
};

} // namespace

TEST_F(EditorClipboard, CopyingOneAnnotationLeavesTheSystemClipboardAlone)
{
    int imageCopies = 0;
    model->onImageCopied = [&] { ++imageCopies; };
    copy(*model, spanning(Kind::arrow, {10, 10}, {50, 50}));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    EXPECT_EQ(imageCopies, 0);
}

TEST_F(EditorClipboard, CopyingWithoutASingleSelectionCopiesTheFinishedImage)
{
    int imageCopies = 0;
    model->onImageCopied = [&] { ++imageCopies; };
    const Annotation a = spanning(Kind::rectangle, {-20, 10}, {50, 50}); // reaches out: a matte band
    const Annotation b = spanning(Kind::arrow, {100, 100}, {150, 150});
    model->setAnnotations({a, b});
    for (const QSet<QUuid>& selection : {QSet<QUuid>{}, QSet<QUuid>{a.id, b.id}}) {
        // The text is put back in both rounds. Otherwise the image from the first round would
        // still be on the clipboard and could hide a second copy that did nothing.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        model->setSelectedIDs(selection);
        model->handleCopy();
        const QImage copied = QGuiApplication::clipboard()->image();
        EXPECT_EQ(copied.size(), model->exportPixelSize());
        // The rectangle starts at x = -20, so the copied image must be wider than the 400 pixels
        // of the capture. This shows that annotations and bands are included, not just the bare
        // capture.
        EXPECT_GT(copied.width(), 400);
    }
    EXPECT_EQ(imageCopies, 2);
}

TEST_F(EditorClipboard, PasteLandsInAnyEditorOffsetRightAndDown)
{
    // A paste moves the points and the curve control by the same (+24, -24): (10, 100) becomes
    // (34, 76) and (20, 140) becomes (44, 116). If the control point stayed behind, the arrow
    // would change shape.
    Annotation bent = spanning(Kind::arrow, {10, 100}, {60, 150});
    bent.curveControl = Point{20, 140};
    copy(*model, bent);

    const auto other = open();
    other->setTool(EditorTool::pen);
    // The offset is counted from the copied annotation, not from the previous paste, so all three
    // copies land on the same spot.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(other->pasteAnnotation());
    ASSERT_EQ(other->annotations().size(), 3);
    for (const Annotation& pasted : other->annotations()) {
        EXPECT_NE(pasted.id, bent.id);
        EXPECT_EQ(pasted.points, (QList<Point>{{34, 76}, {84, 126}}));
        EXPECT_EQ(pasted.curveControl, Point(44, 116));
    }
    EXPECT_EQ(other->selectedID(), other->annotations().last().id);
    EXPECT_EQ(other->tool(), EditorTool::select);

    // Undo takes one copy away and leaves the clipboard as it was.
    other->undo();
    EXPECT_EQ(other->annotations().size(), 2);
    ASSERT_TRUE(other->pasteAnnotation());
    EXPECT_EQ(other->annotations().last().points.first(), Point(34, 76));
}

TEST_F(EditorClipboard, DuplicateReplacesTheClipboard)
{
    // The line is copied first as a decoy. If duplicating left the clipboard alone, the later
    // paste would produce a line instead of a second arrow.
    copy(*model, spanning(Kind::line, {0, 0}, {10, 10}));
    const Annotation original = spanning(Kind::arrow, {100, 100}, {120, 120});
    QList<Annotation> list = model->annotations();
    list.append(original);
    model->setAnnotations(list);
    model->setSelectedID(original.id);
    model->duplicateSelected();
    ASSERT_TRUE(model->pasteAnnotation());
    // The four are the line, the original arrow, its duplicate and the paste. The last two both
    // start at (124, 76), because duplicating uses the paste offset and copies the original, not
    // the moved duplicate.
    ASSERT_EQ(model->annotations().size(), 4);
    for (qsizetype i : {2, 3}) {
        EXPECT_EQ(model->annotations()[i].kind, Kind::arrow);
        EXPECT_EQ(model->annotations()[i].points.first(), Point(124, 76));
    }

    // Nothing selected, or two: nothing happens.
    model->setSelectedIDs({});
    model->duplicateSelected();
    model->setSelectedIDs({original.id, list.first().id});
    model->duplicateSelected();
    EXPECT_EQ(model->annotations().size(), 4);
}

TEST_F(EditorClipboard, APastedStepTakesTheNextNumber)
{
    model->setAnnotations({step({10, 10}, 1), step({40, 10}, 2)});
    model->stepCounter = 3;
    // The copied step carries number 1, which is already taken. The pasted one must get 4 from the
    // counter, which then moves on to 5.
    copy(*model, step({70, 10}, 1));
    model->stepCounter = 4;
    ASSERT_TRUE(model->pasteAnnotation());
    EXPECT_EQ(model->annotations().last().stepNumber, 4);
    EXPECT_EQ(model->stepCounter, 5);
}

TEST_F(EditorClipboard, APastedRulerIsPulledOntoTheImage)
{
    // Copied at (-29, 34)-(-4, 34): pasted at (-5, 10)-(20, 10), 5 points off the left edge.
    for (Kind kind : {Kind::measure, Kind::rectangle}) {
        copy(*model, spanning(kind, {-29, 34}, {-4, 34}));
        ASSERT_TRUE(model->pasteAnnotation());
        // A ruler is shifted back by the 5 points it sticks out, whereas a rectangle in the same
        // place may stay outside the image.
        const Point expected = kind == Kind::measure ? Point(0, 10) : Point(-5, 10);
        EXPECT_EQ(model->annotations().last().points.first(), expected) << rawValue(kind).toStdString();
    }
    copy(*model, spanning(Kind::measure, {361, 150}, {381, 150})); // 5 beyond the right edge once pasted
    ASSERT_TRUE(model->pasteAnnotation());
    // After the offset the ruler spans 385 to 405 on an image 400 wide. It moves left by 5 to 380
    // and 400, so its length of 20 is kept; clamping just the end point would change what it
    // measures.
    EXPECT_EQ(model->annotations().last().points, (QList<Point>{{380, 126}, {400, 126}}));
}

TEST_F(EditorClipboard, DeletingSelectedStepsRenumbersTheRest)
{
    const QList<Annotation> steps{step({0, 0}, 1), step({10, 0}, 2), step({20, 0}, 3), step({30, 0}, 4)};
    model->setAnnotations(steps);
    model->setSelectedIDs({steps[1].id});
    model->deleteSelected();
    EXPECT_TRUE(model->selectedIDs().isEmpty());
    QList<std::int64_t> numbers;
    for (const Annotation& a : model->annotations())
        numbers.append(a.stepNumber);
    EXPECT_EQ(numbers, (QList<std::int64_t>{1, 2, 3}));
    // The counter follows the renumbering: three steps remain, so the next one is 4. Undo must
    // bring back the old numbers as well as the deleted step.
    EXPECT_EQ(model->stepCounter, 4);

    model->undo();
    numbers.clear();
    for (const Annotation& a : model->annotations())
        numbers.append(a.stepNumber);
    EXPECT_EQ(numbers, (QList<std::int64_t>{1, 2, 3, 4}));

    ASSERT_FALSE(model->canUndo());
    model->deleteSelected(); // nothing selected: nothing, not even an undo step
    EXPECT_EQ(model->annotations().size(), 4);
    EXPECT_FALSE(model->canUndo());
}

// The first picture shrinks by 0.16, from 4000 x 3000 to 640 x 480, with its proportions kept. The
// second fits and keeps its size, and the tiny third grows to 8 x 8. Centres move 16 right and 16
// down from one picture to the next, so none fully hides another.
TEST_F(EditorClipboard, DroppedPicturesAreScaledToFitAndFannedOut)
{
    const auto m = open({1200, 800});
    m->setTool(EditorTool::arrow);
    const QList<QImage> pictures{QImage(4000, 3000, QImage::Format_Mono), QImage(300, 200, QImage::Format_Mono),
                                 QImage(4, 4, QImage::Format_Mono)};
    const auto last = m->addDroppedImages(pictures, {600, 400});
    ASSERT_EQ(m->annotations().size(), 3);
    const struct {
        Point centre;
        Platform::Size size;
    } expected[] = {{{600, 400}, {640, 480}}, {{616, 384}, {300, 200}}, {{632, 368}, {8, 8}}};
    for (qsizetype i = 0; i < 3; ++i) {
        const Annotation& a = m->annotations()[i];
        EXPECT_EQ(a.kind, Kind::image);
        // Equal cache keys mean the annotation shares the pixels of the dropped picture. The
        // scaling is in the points alone, so no resolution is lost.
        EXPECT_EQ(a.image.cacheKey(), pictures[i].cacheKey());
        EXPECT_EQ(a.boundingRect(), Platform::Rect(expected[i].centre.x - expected[i].size.width / 2,
                                                   expected[i].centre.y - expected[i].size.height / 2,
                                                   expected[i].size.width, expected[i].size.height))
            << i;
        EXPECT_EQ(a.points.first().x, expected[i].centre.x - expected[i].size.width / 2) << "bottom-left first";
    }
    EXPECT_EQ(last, m->annotations().last().id);
    EXPECT_EQ(m->selectedID(), last);
    EXPECT_EQ(m->tool(), EditorTool::select);
    // A single undo removes all three pictures, so one drop counts as one step.
    m->undo();
    EXPECT_TRUE(m->annotations().isEmpty());
    EXPECT_FALSE(m->canUndo());

    EXPECT_EQ(m->addDroppedImages({}, {0, 0}), std::nullopt);
    EXPECT_FALSE(m->canUndo());
}
