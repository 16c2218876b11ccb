// Scaling by the frame handles, rotating by the zones beyond the corners, and the rectangle
// rule the crop handles share.

#include "CanvasFixture.h"

#include "EditorViewModelTestSupport.h"

#include <cmath>
#include <numbers>

using EditorViewModelTestSupport::undoSteps;

namespace {

// Drags the handles and rotation zones of a selected annotation and compares the resulting box,
// angle and undo steps with worked values. Each case opens a fresh scene, selects its annotation
// and finds the handle from its visual bounds, so the annotation must be selected before the
// press. Handles are numbered from the top left corner clockwise as 0 to 3, then top, right,
// bottom and left as 4 to 7, with y upwards. The last test calls the resize rule directly, without
// a gesture.
constexpr double kDegree = std::numbers::pi / 180;

// Helpers for picking up a handle and reading the result. The handle comes from the visual bounds,
// which include the stroke, while box() gives the box before any turn; a stroke of 0.0001 makes
// the two practically agree.
class CanvasTransform : public CanvasFixture {
protected:
    // A selected annotation; returns where its frame handle `index` lies.
    Point select(const Annotation& a, int index)
    {
        open({a});
        model->chooseTool(EditorTool::select);
        model->setSelectedID(a.id);
        return AnnotationCanvasView::handlePoints(EditorViewModel::visualBounds(a))[index];
    }
    static Rect box(const Annotation& a) { return a.boundingRect(); }
};

TEST_F(CanvasTransform, EachHandleScalesAsItsKindAndShiftSay)
{
    Annotation image = rectangle({100, 100}, {200, 150}, 1);
    image.kind = Kind::image;
    // The pixels have the same two to one shape as the 100 by 50 box, so uniform scaling starts
    // from an undistorted image.
    image.image = QImage(20, 10, QImage::Format_ARGB32_Premultiplied);
    const Annotation plain = rectangle({100, 100}, {200, 150}, 0.0001);
    struct Case {
        const char* name;
        Annotation a;
        int handle;
        // The offset from the handle in content points, y upwards, so (50, -10) pulls a bottom
        // right corner outwards on both axes.
        Point by;
        Qt::KeyboardModifiers modifiers;
        Rect expected;
    };
    // Handle 2 keeps the top left corner at (100, 150). Moved by (50, -10), the factors are
    // 150/100 = 1.5 and 60/50 = 1.2. Free scaling uses both; uniform scaling uses 1.5 twice,
    // giving 150 by 75 with the bottom at 150 - 75 = 75. Images swap what Shift does. In the last
    // case both sides pass the fixed corner (200, 100), so each stops 8 points from it.
    const Case cases[] = {
        {"corner, free", plain, 2, {50, -10}, {}, Rect(100, 90, 150, 60)},
        {"corner, Shift: uniform by the larger factor", plain, 2, {50, -10}, Qt::ShiftModifier, Rect(100, 75, 150, 75)},
        {"image corner: uniform", image, 2, {50, -10}, {}, Rect(100, 75, 150, 75)},
        {"image corner, Shift: free", image, 2, {50, -10}, Qt::ShiftModifier, Rect(100, 90, 150, 60)},
        {"right side: width only", plain, 5, {30, 40}, {}, Rect(100, 100, 130, 50)},
        {"top side: height only", plain, 4, {30, 20}, {}, Rect(100, 100, 100, 70)},
        {"across the opposite corner: stops at 8 points", plain, 0, {300, -300}, {}, Rect(192, 100, 8, 8)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Point from = select(c.a, c.handle);
        // Pressed without a modifier; the key held during the move is what picks free or uniform
        // scaling.
        press(from);
        moveTo({from.x + c.by.x, from.y + c.by.y}, c.modifiers);
        release({from.x + c.by.x, from.y + c.by.y}, c.modifiers);
        const Rect r = box(annotation(0));
        EXPECT_NEAR(r.minX(), c.expected.minX(), 0.01);
        EXPECT_NEAR(r.minY(), c.expected.minY(), 0.01);
        EXPECT_NEAR(r.width(), c.expected.width(), 0.01);
        EXPECT_NEAR(r.height(), c.expected.height(), 0.01);
    }
}

// A shape under the minimum on one axis keeps that size when a side handle drags the other.
// The image is small, so the canvas shows it at four view points per point and a side handle
// of a 5-point-high shape lies clear of its corners.
TEST_F(CanvasTransform, ASideHandleNeverChangesTheOtherAxis)
{
    const QImage small(100, 75, QImage::Format_ARGB32_Premultiplied);
    struct Case {
        const char* name;
        Annotation a;
        int handle;
        Point by;
        double width;
        double height;
    };
    // The sizes 5 and 4 are below the 8 points a dragged side stops at. Applying that minimum to
    // both axes would turn the flat shape's 5 into 8 although only its width was dragged.
    const Case cases[] = {
        {"right side of a flat shape", rectangle({10, 30}, {60, 35}, 0.0001), 5, {30, 0}, 80, 5},
        {"left side of a flat shape", rectangle({10, 30}, {60, 35}, 0.0001), 7, {-5, 0}, 55, 5},
        {"top of a narrow shape", rectangle({10, 10}, {14, 60}, 0.0001), 4, {0, 10}, 4, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open({c.a}, small, QSize(448, 384));
        // The handle positions rely on this scale: half of 5 points is 10 view points between a
        // side handle and its corners, against 2.5 at a scale of one.
        ASSERT_EQ(model->fitScale(), 4);
        model->chooseTool(EditorTool::select);
        model->setSelectedID(c.a.id);
        const Point from = AnnotationCanvasView::handlePoints(EditorViewModel::visualBounds(c.a))[c.handle];
        drag(from, {from.x + c.by.x, from.y + c.by.y});
        EXPECT_NEAR(box(annotation(0)).width(), c.width, 0.01);
        EXPECT_NEAR(box(annotation(0)).height(), c.height, 0.01);
    }
}

TEST_F(CanvasTransform, ScalingATurnedRectangleKeepsItsOppositeCornerOnScreen)
{
    for (double degrees : {30.0, -70.0, 135.0}) {
        SCOPED_TRACE(degrees);
        Annotation turned = rectangle({150, 120}, {250, 180}, 0.0001);
        turned.rotation = degrees * kDegree;
        open({turned});
        model->chooseTool(EditorTool::select);
        model->setSelectedID(turned.id);
        // Turns a point of the unturned box about the annotation's own centre. Resizing moves that
        // centre, so the fixed corner stays put on screen only if the box is shifted to make up
        // for it.
        const auto onScreen = [](const Annotation& a, Point p) {
            const Point c = a.rotationCentre();
            const double dx = p.x - c.x, dy = p.y - c.y, t = a.rotation;
            return Point{c.x + dx * std::cos(t) - dy * std::sin(t), c.y + dx * std::sin(t) + dy * std::cos(t)};
        };
        const Point topLeft = onScreen(turned, {150, 180});
        const Point handle = onScreen(turned, {250, 120}); // bottom-right
        // The offset is along the screen's axes, not the rectangle's, so it has to be turned back
        // before it can change width and height.
        drag(handle, {handle.x + 25, handle.y - 15});
        const Annotation after = annotation(0);
        const Point now = onScreen(after, {after.boundingRect().minX(), after.boundingRect().maxY()});
        EXPECT_NEAR(now.x, topLeft.x, 0.01);
        EXPECT_NEAR(now.y, topLeft.y, 0.01);
        // A drag that did nothing would pass both checks above, so the box must also have changed.
        EXPECT_NE(after.boundingRect(), turned.boundingRect());
    }
}

TEST_F(CanvasTransform, RotationSnapsTowardFortyFiveDegreesAndShiftStepsByFifteen)
{
    struct Case {
        double swept;
        Qt::KeyboardModifiers modifiers;
        double expected;
    };
    // Without Shift, 44 and 46.4 land on 45 exactly, 37 is too far away to be pulled, and 40 is
    // drawn part of the way: 5 degrees short becomes 25/7, about 3.57, giving 41.43. With Shift
    // the nearest multiple of 15 wins: 22 is 7 from 15 and 8 from 30, while 23 is the reverse.
    const Case cases[] = {
        {44, {}, 45}, {40, {}, 45 - 25.0 / 7}, {37, {}, 37}, {46.4, {}, 45}, {22, Qt::ShiftModifier, 15}, {23, Qt::ShiftModifier, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.swept);
        const Annotation r = rectangle({100, 100}, {200, 180}, 0.0001);
        const Point corner = select(r, 1);
        const Point centre{150, 140};
        // Seven points on each axis is about 9.9 along the diagonal, past the corner handle's
        // reach.
        const Point start{corner.x + 7, corner.y + 7}; // in the rotation zone
        const double radius = std::hypot(start.x - centre.x, start.y - centre.y);
        const double angle = std::atan2(start.y - centre.y, start.x - centre.x) + c.swept * kDegree;
        // The end is the start swept about the centre at the same radius, so the pointer's angle
        // changes by exactly the swept amount.
        const Point end{centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)};
        ASSERT_EQ(canvas->selectionHandleTarget(start)->kind, AnnotationCanvasView::HandleTarget::Kind::rotate);
        press(start);
        moveTo(end, c.modifiers);
        release(end, c.modifiers);
        EXPECT_NEAR(annotation(0).rotation / kDegree, c.expected, 1e-6);
        EXPECT_EQ(undoSteps(*model), 2); // the rectangle's and the turn's
    }
}

TEST_F(CanvasTransform, ALongDragOfAHandleIsOneUndoStepAndAClickOnItNone)
{
    const Annotation r = rectangle({100, 100}, {200, 180}, 0.0001);
    const Point from = select(r, 2);
    click(from);
    // The one step is the opening of the rectangle; a press and release without movement adds
    // none.
    EXPECT_EQ(undoSteps(*model), 1);

    select(r, 2);
    // Twenty separate moves, which the first undo below must take back together. The second undo
    // removes the rectangle's own step.
    drag(from, {from.x + 60, from.y - 30}, {}, 20);
    EXPECT_NE(annotation(0).points, r.points);
    model->undo();
    EXPECT_EQ(annotation(0).points, r.points);
    model->undo();
    EXPECT_FALSE(model->canUndo());
}

TEST_F(CanvasTransform, TheResizeRuleMovesOnlyTheDraggedSidesAndNeverFlips)
{
    const Rect r(100, 100, 100, 50);
    struct Case {
        int handle;
        Point to;
        Rect expected;
    };
    // The rectangle spans 100 to 200 across and 100 to 150 up. Handle 1 sent to (260, 90) would
    // put the top below the bottom, so it stops at 104 and the height is 4. Handle 3 sent to x =
    // 300 stops at 196 for the same reason. This minimum is 4, not the 8 of annotation scaling.
    // Side handles ignore the other coordinate, and 8, which names no handle, returns the
    // rectangle unchanged.
    const Case cases[] = {
        {0, {80, 170}, Rect(80, 100, 120, 70)},  {1, {260, 90}, Rect(100, 100, 160, 4)},
        {2, {150, 120}, Rect(100, 120, 50, 30)}, {3, {300, 0}, Rect(196, 0, 4, 150)},
        {4, {0, 102}, Rect(100, 100, 100, 4)},   {5, {90, 500}, Rect(100, 100, 4, 50)},
        {6, {0, 10}, Rect(100, 10, 100, 140)},   {7, {150, 0}, Rect(150, 100, 50, 50)},
        {8, {0, 0}, r},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.handle);
        EXPECT_EQ(AnnotationCanvasView::resized(r, c.handle, c.to), c.expected);
    }
}

} // namespace
