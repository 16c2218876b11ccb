// Drawing with the pointer: every tool's drag, clicks that select instead, the drag threshold,
// steps, text, the highlighter eraser and the Shift constraint.

#include "CanvasFixture.h"

#include "EditorViewModelTestSupport.h"

#include <cmath>
#include <numbers>

using EditorViewModelTestSupport::undoSteps;

namespace {

// Each test plays a pointer gesture on the canvas through the fixture's helpers and then checks
// what it left in the model: the annotations, the chosen tool, the selection and the number of
// undo steps. Tests that loop over several cases open a fresh document on each turn, so their
// counts start from a known state. The tool must be chosen before the gesture, since it decides
// what the press means. Positions are image points with y upwards, except where a test sends raw
// events in widget coordinates to go past the view's edge.
class CanvasDrawing : public CanvasFixture {};

TEST_F(CanvasDrawing, ADragDrawsTheToolsKindWithTheCurrentStyle)
{
    const EditorTool tools[] = {EditorTool::arrow,     EditorTool::line,    EditorTool::pen,
                                EditorTool::rectangle, EditorTool::rectangleFilled, EditorTool::ellipse,
                                EditorTool::blur,      EditorTool::pixelate, EditorTool::spotlight,
                                EditorTool::highlighter};
    for (EditorTool tool : tools) {
        SCOPED_TRACE(rawValue(tool).toStdString());
        open();
        model->chooseTool(tool);
        // Nothing is selected in the newly opened document, so the colour and width become the
        // style of the next drawing and add no undo step of their own; the count of 1 below
        // depends on that.
        model->applyColor(QStringLiteral("#12AB34"));
        model->setLineWidth(7);
        drag({100, 100}, {220, 170});

        ASSERT_EQ(model->annotations().size(), 1);
        const Annotation a = annotation(0);
        EXPECT_EQ(a.kind, *editorToolAnnotationKind(tool));
        EXPECT_EQ(a.colorHex, QStringLiteral("#12AB34"));
        EXPECT_EQ(a.lineWidth, 7);
        // Only the ends are compared, which works for a two-point shape and equally for a stroke
        // that gathers points along the way.
        EXPECT_EQ(a.points.first(), Point(100, 100));
        EXPECT_EQ(a.points.last(), Point(220, 170));
        EXPECT_EQ(model->lastCommittedID, a.id);
        // From here a press on existing ink grabs it instead of drawing over it, although the tool
        // itself stays chosen.
        EXPECT_FALSE(model->drawsThroughInk);
        EXPECT_EQ(model->tool(), tool);
        EXPECT_EQ(undoSteps(*model), 1);
    }
}

TEST_F(CanvasDrawing, AClickWithoutADragLeavesNothingAndSometimesSelects)
{
    struct Case {
        EditorTool tool;
        EditorTool after;
        bool selectsUnder;
    };
    const Case cases[] = {
        {EditorTool::rectangle, EditorTool::select, true}, {EditorTool::arrow, EditorTool::select, true},
        {EditorTool::spotlight, EditorTool::select, true}, {EditorTool::pen, EditorTool::pen, false},
        {EditorTool::highlighter, EditorTool::highlighter, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(rawValue(c.tool).toStdString());
        Annotation existing = rectangle({80, 80}, {200, 200});
        // Filled, so that the click at {140, 140}, the centre of the square from 80 to 200, lands
        // on its ink and not in an empty middle.
        existing.fillStyle = Annotation::FillStyle::filled;
        open({existing});
        model->chooseTool(c.tool);
        // Drawing over existing ink, so the press is not taken as a grab.
        ASSERT_TRUE(c.tool == EditorTool::pen || c.tool == EditorTool::highlighter || model->drawsThroughInk);
        // Opening the document with an annotation already accounts for this step, so an unchanged
        // count means the click recorded nothing.
        const int stepsBefore = 1;
        click({140, 140});

        ASSERT_EQ(model->annotations().size(), 1);
        EXPECT_EQ(model->tool(), c.after);
        EXPECT_EQ(model->selectedID(), c.selectsUnder ? std::optional(existing.id) : std::nullopt);
        EXPECT_EQ(undoSteps(*model), stepsBefore);
    }
}

// The threshold is measured at the fitted scale: 3 points here.
TEST_F(CanvasDrawing, ADragShorterThanThreePointsIsAClick)
{
    // The limit itself counts as a drag: 2.9 points leave nothing, 3.0 leave a stroke.
    for (double distance : {2.9, 3.0}) {
        SCOPED_TRACE(distance);
        open();
        model->chooseTool(EditorTool::pen);
        press({100, 100});
        moveTo({100 + distance, 100});
        release({100 + distance, 100});
        EXPECT_EQ(model->annotations().size(), distance < 3 ? 0 : 1);
    }
}

TEST_F(CanvasDrawing, AStepIsPlacedOnThePressAndADragAfterItDoesNothing)
{
    model->chooseTool(EditorTool::step);
    drag({100, 100}, {200, 150});
    ASSERT_EQ(model->annotations().size(), 1);
    EXPECT_EQ(annotation(0).kind, Kind::step);
    EXPECT_EQ(annotation(0).points, QList<Point>{Point(100, 100)});
    EXPECT_EQ(model->lastCommittedID, annotation(0).id);
    EXPECT_EQ(model->tool(), EditorTool::step);
}

// The line is read from the model while the button is still down. The pointer at {160, 150} is 60
// across and 50 up, about 39.8 degrees, and Shift turns that to 45. The next move, without Shift,
// must give the exact pointer position again, so the constraint is worked out afresh on each move
// and is not kept for the rest of the drag.
TEST_F(CanvasDrawing, ShiftConstrainsEachStepWhileItIsHeld)
{
    model->chooseTool(EditorTool::line);
    press({100, 100});
    moveTo({160, 150}, Qt::ShiftModifier);
    EXPECT_NEAR(std::atan2(annotation(0).points[1].y - 100, annotation(0).points[1].x - 100), std::numbers::pi / 4, 1e-9);
    moveTo({160, 110});
    EXPECT_EQ(annotation(0).points[1], Point(160, 110));
    release({160, 110});
}

TEST_F(CanvasDrawing, AltDragWithTheHighlighterErasesInOneStepAndAnAltClickNotAtAll)
{
    model->chooseTool(EditorTool::highlighter);
    click({150, 150}, Qt::AltModifier);
    // This also sets the starting point for the count below: the click recorded nothing, so the
    // single step found there comes from the drag.
    EXPECT_FALSE(model->canUndo());
    EXPECT_TRUE(model->annotations().isEmpty());

    drag({100, 150}, {200, 150}, Qt::AltModifier);
    EXPECT_TRUE(model->annotations().isEmpty()); // erased, drew nothing
    EXPECT_FALSE(model->eraseBaseline.has_value());
    EXPECT_EQ(undoSteps(*model), 1);
}

TEST_F(CanvasDrawing, ATextPressCreatesATextWithItsEditorOpen)
{
    model->chooseTool(EditorTool::text);
    click({100, 200});
    ASSERT_EQ(model->annotations().size(), 1);
    EXPECT_EQ(annotation(0).kind, Kind::text);
    ASSERT_NE(canvas->inlineEditor(), nullptr);
    EXPECT_EQ(canvas->editingID(), annotation(0).id);
    EXPECT_EQ(model->lastCommittedID, annotation(0).id);
}

// Where the press lands decides. The first drag starts 10 points left of the image and draws
// nothing, even though it ends inside; the second starts inside and draws as usual.
TEST_F(CanvasDrawing, WithLiveTextShownAPressOutsideTheImageDoesNothing)
{
    model->chooseTool(EditorTool::rectangle);
    model->setShowLiveText(true);
    drag({-10, 100}, {100, 150});
    EXPECT_TRUE(model->annotations().isEmpty());
    drag({20, 100}, {100, 150});
    EXPECT_EQ(model->annotations().size(), 1);
}

TEST_F(CanvasDrawing, DrawingReachesTheMatteButStopsAtTheEdgeOfTheView)
{
    model->chooseTool(EditorTool::rectangle);
    press({100, 100});
    // Widget coordinates have y downwards, so this is beyond the right side and above the top. The
    // position is held at the view's corner: 400 by 300 points of image plus 24 of matte on each
    // side gives {424, 324}.
    send(QEvent::MouseMove, QPointF(600, -80), Qt::NoButton, {});
    send(QEvent::MouseButtonRelease, QPointF(600, -80), Qt::LeftButton, {});
    ASSERT_EQ(model->annotations().size(), 1);
    // The view's top-right corner: the workspace's far corner.
    EXPECT_EQ(annotation(0).points.last(), Point(424, 324));
}

TEST_F(CanvasDrawing, ADrawnArrowShowsInItsColourAlongItsShaft)
{
    model->chooseTool(EditorTool::arrow);
    model->applyColor(QStringLiteral("#00C800"));
    model->setLineWidth(6);
    drag({60, 220}, {340, 220});
    const QImage shot = grab();
    // A point on the shaft, well away from the head at x 340. The check after it uses y 80, which
    // is 220 mirrored about the image's middle at 150.
    const QColor shaft = pixel(shot, {150, 220});
    EXPECT_EQ(shaft.rgb(), QColor(0, 200, 0).rgb());
    // Not mirrored: the image, not the arrow, shows at the same height below the middle.
    EXPECT_NE(pixel(shot, {150, 80}).rgb(), QColor(0, 200, 0).rgb());
}

} // namespace
