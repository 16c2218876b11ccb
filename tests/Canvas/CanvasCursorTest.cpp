// The pointer at each hover target: what a press would do there.

#include "CanvasFixture.h"

#include "Editor/Canvas/CanvasCursors.h"
#include "EditorViewModelTestSupport.h"

#include <QApplication>
#include <QKeyEvent>

#include <numbers>

using EditorViewModelTestSupport::spanning;

namespace {

// These tests hover or send keys to the canvas and then read back which cursor it shows. The
// fixture opens a document with one box and one horizontal ruler, and most tests reach a target by
// choosing a tool, setting the selection and moving the pointer there. Points are in image
// coordinates with y growing upwards, so maxY is the top of a frame. Two kinds of check are used:
// the cursor's shape where Qt has a standard one, and the pixmap's cache key where two drawn
// cursors must be told apart. One test calls the cursor functions directly to pin their rounding,
// with angles written in degrees and turned to radians by this factor.
constexpr double kDegree = std::numbers::pi / 180;

class CanvasCursor : public CanvasFixture {
protected:
    void SetUp() override
    {
        CanvasFixture::SetUp();
        box = rectangle({100, 100}, {220, 180});
        ruler = spanning(Kind::measure, {40, 250}, {160, 250}, 1);
        open({box, ruler});
    }
    Qt::CursorShape shapeAt(Point p)
    {
        hover(p);
        return canvas->cursor().shape();
    }
    Annotation box;
    Annotation ruler;
};

TEST_F(CanvasCursor, EachHoverTargetShowsWhatAPressWouldDo)
{
    // Handle positions are taken from the visual bounds, not from the two corners the box was made
    // with, so the table follows the frame the model reports.
    const Rect frame = EditorViewModel::visualBounds(box);
    struct Case {
        const char* name;
        EditorTool tool;
        bool selectBox;
        Point at;
        // Every cursor drawn from a pixmap reports Qt::BitmapCursor, so the rotation row proves
        // only that a drawn cursor is shown, not which one.
        Qt::CursorShape shape;
    };
    // The point {100, 140} is the middle of the box's left side, on its outline, and {100, 250} is
    // the middle of the ruler, which runs from x 40 to 160.
    const Case cases[] = {
        {"select, nothing there", EditorTool::select, false, {300, 50}, Qt::ArrowCursor},
        {"select, over an annotation", EditorTool::select, false, {100, 140}, Qt::OpenHandCursor},
        {"top-left handle", EditorTool::select, true, {frame.minX(), frame.maxY()}, Qt::SizeFDiagCursor},
        {"top-right handle", EditorTool::select, true, {frame.maxX(), frame.maxY()}, Qt::SizeBDiagCursor},
        {"right side handle", EditorTool::select, true, {frame.maxX(), frame.midY()}, Qt::SizeHorCursor},
        {"bottom side handle", EditorTool::select, true, {frame.midX(), frame.minY()}, Qt::SizeVerCursor},
        {"rotation zone", EditorTool::select, true, {frame.maxX() + 7, frame.maxY() + 7}, Qt::BitmapCursor},
        {"a drawing tool on empty space", EditorTool::arrow, false, {300, 50}, Qt::CrossCursor},
        {"a drawing tool drawing through ink", EditorTool::arrow, false, {100, 140}, Qt::CrossCursor},
        {"the ruler over a ruler", EditorTool::measure, false, {100, 250}, Qt::OpenHandCursor},
        {"the pen over an annotation", EditorTool::pen, false, {100, 140}, Qt::CrossCursor},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model->chooseTool(c.tool);
        if (c.selectBox)
            model->setSelectedID(box.id);
        EXPECT_EQ(shapeAt(c.at), c.shape);
    }
    // Once a drawing tool has drawn, a press on an annotation grabs it.
    model->chooseTool(EditorTool::arrow);
    // Set by hand in place of a finished drawing. The same tool at the same point showed the cross
    // in the table above, so this flag alone makes the difference.
    model->drawsThroughInk = false;
    EXPECT_EQ(shapeAt({100, 140}), Qt::OpenHandCursor);
}

TEST_F(CanvasCursor, AGroupMembersHandlesShowTheirAxes)
{
    model->chooseTool(EditorTool::select);
    model->setSelectedIDs({box.id, ruler.id});
    const Rect frame = EditorViewModel::visualBounds(box);
    EXPECT_EQ(shapeAt({frame.minX(), frame.minY()}), Qt::SizeBDiagCursor); // bottom-left: 45 degrees
    EXPECT_EQ(shapeAt({160, 250}), Qt::SizeHorCursor);                     // the ruler's end
}

// The first and last checks come without a hover: changing the count must update the cursor by
// itself. The hover between them shows that moving does not bring the tool's cross back while a
// popover is open.
TEST_F(CanvasCursor, AStylePopoverShowsTheArrowWhateverTheTool)
{
    model->chooseTool(EditorTool::rectangle);
    model->setStylePopoverCount(1);
    EXPECT_EQ(canvas->cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(shapeAt({300, 50}), Qt::ArrowCursor);
    model->setStylePopoverCount(0);
    EXPECT_EQ(canvas->cursor().shape(), Qt::CrossCursor);
}

TEST_F(CanvasCursor, AltSwapsTheHighlighterAndItsEraserWithoutAMove)
{
    model->chooseTool(EditorTool::highlighter);
    hover({300, 50});
    const QCursor marker = canvas->cursor();
    ASSERT_EQ(marker.shape(), Qt::BitmapCursor);
    QKeyEvent alt(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
    QApplication::sendEvent(canvas.get(), &alt);
    // Qt gives copies of one pixmap the same cache key, so equality here needs the canvas and this
    // call to share one pixmap. A cursor drawn afresh on each call would fail even if it looked
    // identical.
    EXPECT_EQ(canvas->cursor().pixmap().cacheKey(), CanvasCursors::highlighterEraser().pixmap().cacheKey());
    QKeyEvent altUp(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
    QApplication::sendEvent(canvas.get(), &altUp);
    EXPECT_EQ(canvas->cursor().pixmap().cacheKey(), marker.pixmap().cacheKey());
    // Without this, the two equalities above would also hold if both cursors were the same pixmap.
    EXPECT_NE(marker.pixmap().cacheKey(), CanvasCursors::highlighterEraser().pixmap().cacheKey());
}

TEST_F(CanvasCursor, ResizeAndRotateCursorsRoundToTheirSteps)
{
    struct Axis {
        double degrees;
        Qt::CursorShape shape;
    };
    // An axis rounds to the nearest 45 degrees and opposite directions count as one: 112 goes to
    // 90 and 113 to 135, either side of 112.5, while -135 gives the same cursor as 45.
    for (const Axis& a : {Axis{135, Qt::SizeFDiagCursor}, Axis{112, Qt::SizeVerCursor}, Axis{113, Qt::SizeFDiagCursor},
                          Axis{170, Qt::SizeHorCursor}, Axis{-10, Qt::SizeHorCursor}, Axis{45, Qt::SizeBDiagCursor}, Axis{-135, Qt::SizeBDiagCursor}}) {
        SCOPED_TRACE(a.degrees);
        EXPECT_EQ(CanvasCursors::resize(a.degrees * kDegree).shape(), a.shape);
    }
    struct Turn {
        double degrees;
        int step;
    };
    // Steps are 10 degrees and stay within 0 to 350. A half rounds away from zero before the wrap,
    // so 355 becomes 360 and then 0, while -5 becomes -10 and then 350.
    for (const Turn& t : {Turn{44, 40}, Turn{46, 50}, Turn{355, 0}, Turn{-5, 350}, Turn{45, 50}}) {
        SCOPED_TRACE(t.degrees);
        EXPECT_EQ(CanvasCursors::rotateStep(t.degrees * kDegree), t.step);
    }
    // 41 and 44 both fall on step 40 and must share one pixmap; 46 falls on step 50 and must not.
    EXPECT_EQ(CanvasCursors::rotate(44 * kDegree).pixmap().cacheKey(), CanvasCursors::rotate(41 * kDegree).pixmap().cacheKey());
    EXPECT_NE(CanvasCursors::rotate(44 * kDegree).pixmap().cacheKey(), CanvasCursors::rotate(46 * kDegree).pixmap().cacheKey());
}

TEST_F(CanvasCursor, WhileATextIsEditedItsRotationZoneShowsTheRotateCursor)
{
    Annotation note = EditorViewModelTestSupport::textAt({60, 220}, QStringLiteral("Edited"));
    open({note});
    model->chooseTool(EditorTool::text);
    click({note.textRect().midX(), note.textRect().midY()});
    ASSERT_NE(canvas->inlineEditor(), nullptr);
    // The frame is read from the model once the editor is open, not from the local note, so the
    // hover points match the annotation as it then stands.
    const Rect frame = EditorViewModel::visualBounds(annotation(0));
    hover({frame.maxX() + 7, frame.maxY() + 7});
    EXPECT_EQ(canvas->cursor().shape(), Qt::BitmapCursor);
    hover({frame.maxX(), frame.midY()});
    EXPECT_EQ(canvas->cursor().shape(), Qt::SizeHorCursor);
}

} // namespace
