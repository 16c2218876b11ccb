// Selecting by click and marquee, moving by the body, duplicates, and what each handle of the
// selection is.

#include "CanvasFixture.h"

#include "EditorViewModelTestSupport.h"

#include <cmath>
#include <numbers>

using EditorViewModelTestSupport::spanning;
using EditorViewModelTestSupport::textAt;
using EditorViewModelTestSupport::undoSteps;
using Target = AnnotationCanvasView::HandleTarget::Kind;

namespace {

// Checks what a click, a marquee or a body drag selects and moves, and which handle lies at a
// given point. SetUp() opens two overlapping filled rectangles and a separate line with the select
// tool on, so annotation(0), annotation(1) and annotation(2) are lower, upper and far until a test
// opens or adds something else. The tests send pointer gestures in content points, y upwards, then
// read the model's selection, points and undo steps. The handle tests set the selection in the
// model and ask the canvas directly, as the answer depends on what is selected.
class CanvasSelection : public CanvasFixture {
protected:
    void SetUp() override
    {
        // An override replaces the base SetUp(), so the base has to be called by name, before
        // anything opens a scene.
        CanvasFixture::SetUp();
        lower = rectangle({60, 60}, {200, 200});
        lower.fillStyle = Annotation::FillStyle::filled;
        // Overlaps lower in the square from (150, 150) to (200, 200). It comes later in the list,
        // which puts it on top there.
        upper = rectangle({150, 150}, {300, 260});
        upper.fillStyle = Annotation::FillStyle::filled;
        far = spanning(Kind::line, {320, 40}, {380, 80});
        open({lower, upper, far});
        model->chooseTool(EditorTool::select);
    }
    // These keep the ids and points as opened, for comparison after a gesture has changed the
    // model's annotations.
    Annotation lower;
    Annotation upper;
    Annotation far;
};

TEST_F(CanvasSelection, AClickSelectsTheTopmostAnnotationAndAClickOnNothingClears)
{
    click({175, 175}); // where both lie
    EXPECT_EQ(model->selectedID(), upper.id);
    click({80, 80});
    EXPECT_EQ(model->selectedID(), lower.id);
    click({20, 280});
    EXPECT_TRUE(model->selectedIDs().isEmpty());
}

TEST_F(CanvasSelection, AMarqueeSelectsWhatItTouchesAndShiftAddsToTheSelection)
{
    // The marquee reaches just lower's corner region, from (60, 60) to (100, 100), so touching is
    // enough and enclosing is not required.
    drag({10, 10}, {100, 100});
    EXPECT_EQ(model->selectedIDs(), QSet<QUuid>{lower.id});
    // The line enters this box at about (340, 53) and leaves it at (350, 60); both of its ends
    // stay outside.
    drag({390, 20}, {340, 60}, Qt::ShiftModifier);
    EXPECT_EQ(model->selectedIDs(), (QSet<QUuid>{lower.id, far.id}));
    EXPECT_EQ(undoSteps(*model), 3); // selecting records nothing
}

TEST_F(CanvasSelection, ShiftClickTogglesMembershipAndNeverDrags)
{
    click({80, 80});
    // (350, 60) is the middle of the line. The press adds it to the selection, and the movement
    // that follows must leave its points alone.
    drag({350, 60}, {360, 90}, Qt::ShiftModifier);
    EXPECT_EQ(model->selectedIDs(), (QSet<QUuid>{lower.id, far.id}));
    EXPECT_EQ(annotation(2).points, far.points);
    click({80, 80}, Qt::ShiftModifier);
    EXPECT_EQ(model->selectedIDs(), QSet<QUuid>{far.id});
}

TEST_F(CanvasSelection, ABodyDragMovesTheAnnotationInOneUndoStep)
{
    drag({80, 80}, {110, 60});
    // The offset is (30, -20), so (60, 60) goes to (90, 40) and (200, 200) to (230, 180). Nothing
    // was selected beforehand: the same press selects and starts the move.
    EXPECT_EQ(annotation(0).points, (QList<Point>{{90, 40}, {230, 180}}));
    EXPECT_EQ(model->selectedID(), lower.id);
    model->undo();
    EXPECT_EQ(annotation(0).points, lower.points);
}

TEST_F(CanvasSelection, ShiftKeepsABodyDragOnItsLongerAxis)
{
    // Shift joins after the press, because a press with Shift toggles membership and never drags.
    // The offset (40, 10) then loses its shorter part and moves (60, 60) to (100, 60).
    press({80, 80});
    moveTo({120, 90}, Qt::ShiftModifier);
    release({120, 90}, Qt::ShiftModifier);
    EXPECT_EQ(annotation(0).points.first(), Point(100, 60));
}

TEST_F(CanvasSelection, AltDragMovesACopyAndOneUndoRemovesIt)
{
    drag({80, 80}, {100, 100}, Qt::AltModifier);
    ASSERT_EQ(model->annotations().size(), 4);
    EXPECT_EQ(annotation(0).points, lower.points);
    // The copy is appended at index 3, moved by (20, 20), while the original keeps its place.
    // Copying and moving share one undo step, so a single undo leaves three annotations.
    EXPECT_EQ(annotation(3).points.first(), Point(80, 80));
    EXPECT_EQ(model->selectedID(), annotation(3).id);
    model->undo();
    EXPECT_EQ(model->annotations().size(), 3);
}

TEST_F(CanvasSelection, AClickOnAGroupMemberWithoutMovingSelectsItAlone)
{
    // The line's end at x = 320 lies on the marquee's edge, which counts as a touch, so all three
    // are selected.
    drag({10, 10}, {320, 320});
    ASSERT_EQ(model->selectedIDs().size(), 3);
    // The next test drags from a member and keeps the group, so the press alone cannot decide
    // this: whether the pointer moved does.
    click({175, 175});
    EXPECT_EQ(model->selectedIDs(), QSet<QUuid>{upper.id});
}

TEST_F(CanvasSelection, DraggingASelectedGroupMovesEveryMember)
{
    drag({10, 10}, {320, 320});
    drag({80, 80}, {90, 70});
    EXPECT_EQ(annotation(0).points.first(), Point(70, 50));
    EXPECT_EQ(annotation(1).points.first(), Point(160, 140));
    EXPECT_EQ(annotation(2).points.first(), Point(330, 30));
    EXPECT_EQ(model->selectedIDs().size(), 3);
}

TEST_F(CanvasSelection, AMemberCornerHandleScalesThatMemberAloneAndKeepsTheGroup)
{
    drag({10, 10}, {320, 320});
    // This point also lies inside upper's fill, which is on top. The handle must win over the body
    // beneath it, or upper would move instead.
    drag({200, 200}, {240, 240}); // the lower (filled) rectangle's top-right corner
    EXPECT_EQ(model->selectedIDs().size(), 3);
    EXPECT_EQ(annotation(0).points.first(), lower.points.first());
    EXPECT_NEAR(annotation(0).points.last().x, 240, 0.01);
    EXPECT_EQ(annotation(1).points, upper.points);
}

TEST_F(CanvasSelection, TheHandlesOfASingleSelectionByKind)
{
    Annotation arrow = spanning(Kind::arrow, {50, 50}, {150, 50});
    Annotation text = textAt({60, 250}, QStringLiteral("Label"));
    Annotation step = spanning(Kind::step, {300, 200}, {300, 200}, 4);
    step.points = {{300, 200}};
    Annotation turned = rectangle({200, 60}, {300, 140});
    turned.rotation = std::numbers::pi / 6;
    open({arrow, text, step, turned});

    struct Case {
        const char* name;
        QUuid id;
        Point at;
        std::optional<Target> expected;
        // For an endpoint, 0 is the start and 1 the end. For a frame handle it is the position in
        // handlePoints(): 0 top left, 3 bottom left, 5 right side.
        int index = 0;
    };
    const Rect textBox = EditorViewModel::visualBounds(text);
    const Rect stepBox = EditorViewModel::visualBounds(step);
    const Point turnedCorner = [&] {
        // The on-screen top-left handle of the turned rectangle: its frame corner turned about
        // its centre.
        const Rect f = EditorViewModel::visualBounds(turned);
        // (250, 100) is the middle of the rectangle from (200, 60) to (300, 140), and
        // visualBounds() gives the frame before turning.
        const double dx = f.minX() - 250, dy = f.maxY() - 100, t = turned.rotation;
        return Point{250 + dx * std::cos(t) - dy * std::sin(t), 100 + dx * std::sin(t) + dy * std::cos(t)};
    }();
    const Case cases[] = {
        {"arrow start", arrow.id, {52, 50}, Target::endpoint, 0},
        {"arrow end", arrow.id, {148, 52}, Target::endpoint, 1},
        {"arrow bend", arrow.id, {100, 53}, Target::curve},
        {"arrow has no frame", arrow.id, {50, 58}, std::nullopt},
        {"text right side", text.id, {textBox.maxX(), textBox.midY()}, Target::frame, 5},
        {"text has no corner", text.id, {textBox.maxX(), textBox.maxY()}, std::nullopt},
        {"step corner", step.id, {stepBox.minX(), stepBox.minY()}, Target::frame, 3},
        {"step has no edge", step.id, {stepBox.midX(), stepBox.minY()}, std::nullopt},
        {"turned top-left", turned.id, turnedCorner, Target::frame, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model->setSelectedID(c.id);
        const auto target = canvas->selectionHandleTarget(c.at);
        // Stops here on a mismatch, so that inside the branch below both optionals hold a value.
        ASSERT_EQ(target.has_value(), c.expected.has_value());
        if (target) {
            EXPECT_EQ(target->kind, *c.expected);
            EXPECT_EQ(target->index, c.index);
        }
    }
    model->setSelectedID(turned.id);
    // The angle is the corner's nominal diagonal plus the turn, 135 + 30 = 165 degrees. The true
    // direction to this corner of a 100 by 80 box would be nearer 141.
    EXPECT_NEAR(canvas->selectionHandleTarget(turnedCorner)->angle, turned.rotation + 135 * std::numbers::pi / 180, 1e-9);
}

TEST_F(CanvasSelection, RotationZonesLieJustOutsideTheCornersOfRotatableKinds)
{
    model->setSelectedID(lower.id);
    const Rect f = EditorViewModel::visualBounds(lower); // corner 1 at (maxX, maxY)
    struct Case {
        double out; // view points beyond the corner, diagonally
        std::optional<Target> expected;
    };
    // Dividing by the root of two turns a distance along the diagonal into an offset per axis: 10
    // points out is about 7.07 each way. The handle holds at 5, rotation at 10, and nothing is
    // left at 15.
    for (const Case& c : {Case{5 / std::sqrt(2.0), Target::frame}, Case{10 / std::sqrt(2.0), Target::rotate}, Case{15 / std::sqrt(2.0), std::nullopt}}) {
        SCOPED_TRACE(c.out);
        const auto target = canvas->selectionHandleTarget({f.maxX() + c.out, f.maxY() + c.out});
        ASSERT_EQ(target.has_value(), c.expected.has_value());
        if (target) {
            EXPECT_EQ(target->kind, *c.expected);
        }
    }
    // A point just off an edge, away from the handles, is none of them.
    EXPECT_FALSE(canvas->selectionHandleTarget({f.midX() + 20, f.maxY() + 1}));
    // Two selected: no single-selection handles anywhere.
    model->setSelectedIDs({lower.id, upper.id});
    // The corner can still be dragged to scale its member, as the member handle test shows, but
    // this query answers for a single selection.
    EXPECT_FALSE(canvas->selectionHandleTarget({f.maxX(), f.maxY()}));
}

TEST_F(CanvasSelection, ADrawingToolGrabsWhatItPressesUntilItDrawsThrough)
{
    model->chooseTool(EditorTool::rectangle);
    // Freshly chosen, the tool draws over ink.
    drag({80, 80}, {120, 120});
    // The press landed on lower's fill and still drew a fourth annotation.
    EXPECT_EQ(model->annotations().size(), 4);
    // After its first drawing, a press on an annotation grabs and moves it.
    drag({80, 70}, {90, 60});
    EXPECT_EQ(model->annotations().size(), 4);
    // The offset (10, -10) moved lower. The press at (80, 70) was below the rectangle just drawn,
    // whose bottom edge is at y = 80.
    EXPECT_EQ(annotation(0).points.first(), Point(70, 50));
    // Shift always draws.
    drag({180, 180}, {190, 190}, Qt::ShiftModifier);
    EXPECT_EQ(model->annotations().size(), 5);
}

} // namespace
