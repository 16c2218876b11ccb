/*
 * Checks the geometry edits: moving, scaling, rotating, nudging, bending, moving ends, duplicating
 * and deleting. The drag methods take copies of the annotations as they were when the drag began
 * and compute each result from those, so repeated calls replace one another instead of adding up.
 * Those methods record no undo step, whereas nudging and duplicating do. Positions are in the 100
 * by 80 space of the image, with y pointing up, and several expected values depend on that size.
 */
#include "Editor/EditorViewModel.h"

#include "EditorTestSupport.h"
#include "EditorViewModelTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace EditorViewModelTestSupport;
using Platform::Point;
using Platform::Rect;
using Platform::Size;
using Kind = Annotation::Kind;

namespace {

// The image is 100 by 80 pixels shown at 100 by 80, so one unit is one pixel. The ruler limits and
// the ruler label below rely on this.
class EditorTransform : public testing::Test {
protected:
    void SetUp() override
    {
        registerDefaults();
        EditorTestSupport::useTestFont();
        model = std::make_unique<EditorViewModel>(capture({100, 80}), Size(100, 80), QList<Annotation>{});
    }

    // Returns a reference into the model's list, so use it at once and do not hold it across an
    // edit.
    const Annotation& at(qsizetype i) const { return model->annotations()[i]; }

    // The single point is the text's anchor. The control point is a bubble's tail tip, but for
    // plain text it is just a position that moves along.
    static Annotation text(Annotation::TextStyle style, std::optional<Point> control)
    {
        Annotation a;
        a.kind = Kind::text;
        a.points = {{10, 50}};
        a.text = QStringLiteral("Note");
        a.textStyle = style;
        a.curveControl = control;
        return a;
    }

    // Both ends lie on the same point, and the width of 4 is the base for the badge scaling cases.
    static Annotation step(Point p, std::int64_t number)
    {
        Annotation a = spanning(Kind::step, p, p, 4);
        a.stepNumber = number;
        return a;
    }

    std::unique_ptr<EditorViewModel> model;
};

} // namespace

TEST_F(EditorTransform, MovingKeepsABubblesTailTipOnItsSpot)
{
    Annotation arrow = spanning(Kind::arrow, {0, 0}, {20, 0});
    arrow.curveControl = Point{10, 10};
    Annotation highlight = spanning(Kind::highlighter, {0, 0}, {20, 0});
    highlight.snappedRects = {{0, 0, 20, 5}, {0, 10, 8, 5}};
    // The two texts differ in style alone, so any difference in how their control points move
    // comes from the bubble style.
    const QList<Annotation> start{text(Annotation::TextStyle::bubble, Point{5, 5}), text(Annotation::TextStyle::plain, Point{5, 5}),
                                  arrow, highlight};
    model->setAnnotations(start);

    // Total offsets from the starting copies: the second call replaces the first.
    model->moveSelected(start, {100, 100});
    model->moveSelected(start, {3, -2});
    EXPECT_EQ(at(0).points, (QList<Point>{{13, 48}}));
    EXPECT_EQ(at(0).curveControl, Point(5, 5));
    EXPECT_EQ(at(1).curveControl, Point(8, 3));
    EXPECT_EQ(at(2).points, (QList<Point>{{3, -2}, {23, -2}}));
    EXPECT_EQ(at(2).curveControl, Point(13, 8));
    EXPECT_EQ(at(3).snappedRects, (QList<Rect>{{3, -2, 20, 5}, {3, 8, 8, 5}}));

    // translate moves from where an annotation is now.
    model->translate(start[0].id, {1, 1});
    model->translate(start[0].id, {1, 1});
    EXPECT_EQ(at(0).points, (QList<Point>{{15, 50}}));
    EXPECT_EQ(at(0).curveControl, Point(5, 5));
    // An unknown id is ignored. None of these moves recorded an undo step, so a caller that wants
    // one has to push it before the drag.
    model->translate(QUuid::createUuid(), {1, 1});
    EXPECT_FALSE(model->canUndo());
}

TEST_F(EditorTransform, StartingCopiesWhoseAnnotationHasGoneAreSkipped)
{
    const Annotation kept = spanning(Kind::line, {0, 0}, {10, 0});
    const Annotation gone = spanning(Kind::line, {0, 5}, {10, 5});
    model->setAnnotations({kept});
    // Copies are matched to the model's annotations by id. The missing one must neither stop the
    // kept line from moving nor be added back to the list.
    model->moveSelected({gone, kept}, {1, 0});
    model->scaleSelected({gone}, {0, 0}, 2, 2);
    model->setRotation({gone}, 1);
    ASSERT_EQ(model->annotations().size(), 1);
    EXPECT_EQ(at(0).points, (QList<Point>{{1, 0}, {11, 0}}));
}

TEST_F(EditorTransform, Scaling)
{
    const Annotation note = text(Annotation::TextStyle::bubble, Point{70, 70});
    // Taken from the annotation itself, because the measured box depends on the font and cannot be
    // written as fixed numbers.
    const Rect box = note.textRect();
    Annotation arrow = spanning(Kind::arrow, {10, 10}, {30, 10});
    arrow.curveControl = Point{20, 20};
    Annotation highlight = spanning(Kind::highlighter, {10, 10}, {30, 10});
    highlight.snappedRects = {{10, 10, 20, 5}};
    const QList<Annotation> start{note, arrow, highlight};
    model->setAnnotations(start);

    // The fixed point of the scaling is the box's lowest corner, which therefore stays while the
    // opposite corner moves to twice the distance. The text's single anchor turns into two corners
    // of a box, and the letters keep their size.
    model->scaleSelected(start, {box.minX(), box.minY()}, 2, 2);
    EXPECT_EQ(at(0).points, (QList<Point>{{box.minX(), box.minY()}, {box.minX() + 2 * box.width(), box.minY() + 2 * box.height()}}));
    EXPECT_EQ(at(0).fontSize, note.fontSize);
    EXPECT_EQ(at(0).curveControl, Point(70, 70)); // a bubble's tip stays

    // Mirrored about x = 0: points and the control mirror, the rectangles stay standardised.
    model->scaleSelected(start, {0, 0}, -1, 1);
    EXPECT_EQ(at(1).points, (QList<Point>{{-10, 10}, {-30, 10}}));
    EXPECT_EQ(at(1).curveControl, Point(-20, 20));
    ASSERT_EQ(at(2).snappedRects.size(), 1);
    EXPECT_EQ(at(2).snappedRects[0].origin, Point(-30, 10));
    EXPECT_EQ(at(2).snappedRects[0].size, Size(20, 5));
    EXPECT_FALSE(model->canUndo());
}

TEST_F(EditorTransform, AStepBadgeGrowsWithTheLargerFactorAndNeverBelowOne)
{
    const Annotation badge = step({10, 10}, 1);
    model->setAnnotations({badge});
    const struct {
        double sx, sy, width;
    } cases[] = {{0.1, 0.2, 1}, {3, 0.5, 12}, {0.5, 0.5, 2}};
    for (const auto& c : cases) {
        model->scaleSelected({badge}, {0, 0}, c.sx, c.sy);
        EXPECT_DOUBLE_EQ(at(0).lineWidth, c.width) << c.sx << " x " << c.sy;
    }
    // Other kinds keep their stroke.
    const Annotation line = spanning(Kind::line, {0, 0}, {10, 10}, 3);
    model->setAnnotations({line});
    model->scaleSelected({line}, {0, 0}, 4, 4);
    EXPECT_EQ(at(0).lineWidth, 3);
}

TEST_F(EditorTransform, RotationIsOneAngleForAll)
{
    const Annotation a = spanning(Kind::rectangle, {0, 0}, {10, 10});
    Annotation b = spanning(Kind::arrow, {0, 0}, {10, 10});
    b.rotation = 2;
    model->setAnnotations({a, b});
    // The angle is absolute: the arrow that began at 2 ends at 0.5 like the rectangle, not at 2.5.
    model->setRotation({a, b}, 0.5);
    EXPECT_EQ(at(0).rotation, 0.5);
    EXPECT_EQ(at(1).rotation, 0.5);
}

TEST_F(EditorTransform, RulersStayOnTheImage)
{
    // This ruler runs from x = 10 to 60 at y = 20, so it has 40 units of room to the right, 10 to
    // the left and 60 upwards. Longer moves are cut to those amounts.
    const Annotation ruler = spanning(Kind::measure, {10, 20}, {60, 20});
    const Annotation line = spanning(Kind::line, {10, 20}, {60, 20});
    // At 210 units this ruler cannot fit into the width of 100, so its horizontal move passes
    // unchanged. It already lies at y = 0, so the move down by 3 is cut to nothing.
    const Annotation wide = spanning(Kind::measure, {-10, 0}, {200, 0});
    struct Case {
        Annotation annotation;
        Size delta;
        Size expected;
    } cases[] = {
        {ruler, {50, 0}, {40, 0}}, {ruler, {-20, 0}, {-10, 0}}, {ruler, {0, 70}, {0, 60}},
        {line, {50, 0}, {50, 0}},   {wide, {5, -3}, {5, 0}},    // wider than the image: only y is held
    };
    for (const Case& c : cases)
        EXPECT_EQ(model->deltaClampedToImage(c.delta, {c.annotation}), c.expected) << c.delta.width << "," << c.delta.height;
}

TEST_F(EditorTransform, NudgesKeepRulersOnTheImageAndCoalesceRepeats)
{
    const Annotation arrow = spanning(Kind::arrow, {20, 20}, {40, 40});
    // The right end touches the image edge at x = 100, which blocks a nudge to the right from the
    // start.
    const Annotation ruler = spanning(Kind::measure, {50, 10}, {100, 10});
    model->setAnnotations({arrow, ruler});
    model->setSelectedIDs({arrow.id, ruler.id});

    // The limit applies to the selection as a whole: the arrow has room but stays too, so the two
    // keep their distance. A nudge cut to nothing records no undo step.
    model->nudgeSelected(1, 0, false);
    EXPECT_FALSE(model->canUndo());
    EXPECT_EQ(at(0).points.first(), Point(20, 20));

    model->nudgeSelected(0, 10, false);
    EXPECT_EQ(at(0).points.first(), Point(20, 30));
    EXPECT_EQ(at(1).points.first(), Point(50, 20));

    // One press and twenty repeats move the arrow by 21, from x = 20 to -1, as a single undo step.
    // Arrows may leave the image, and the ruler is still inside it.
    model->nudgeSelected(-1, 0, false);
    for (int i = 0; i < 20; ++i)
        model->nudgeSelected(-1, 0, true);
    EXPECT_EQ(at(0).points.first(), Point(-1, 30));
    // The ruler lies at y = 20, so exactly twenty steps down fit before the edge. Each is a press
    // of its own and therefore an undo step of its own.
    for (int i = 0; i < 20; ++i)
        model->nudgeSelected(0, -1, false);
    // One step for the nudge up, one for the held key and twenty for the single presses. Counting
    // them empties the history, which the last check needs.
    EXPECT_EQ(undoSteps(*model), 1 + 1 + 20);

    model->setSelectedIDs({});
    model->nudgeSelected(5, 5, false);
    EXPECT_FALSE(model->canUndo());
}

TEST_F(EditorTransform, BendingAnArrowThroughItsMiddle)
{
    const Annotation arrow = spanning(Kind::arrow, {0, 0}, {40, 0});
    const Annotation line = spanning(Kind::line, {0, 0}, {40, 0});
    model->setAnnotations({arrow, line});

    model->setCurveControl(arrow.id, {20, 5});
    ASSERT_TRUE(at(0).curveControl);
    EXPECT_EQ(at(0).segmentMidpoint(), Point(20, 5)); // the curve runs through the dragged point
    // The drop point lies 2 units from the straight line, against 5 before, and that is near
    // enough to remove the bend.
    model->setCurveControl(arrow.id, {20, 2});
    EXPECT_EQ(at(0).curveControl, std::nullopt); // close to the line: straight again
    // A plain line cannot be bent, so the call leaves it without a control point.
    model->setCurveControl(line.id, {20, 10});
    EXPECT_EQ(at(1).curveControl, std::nullopt);
}

TEST_F(EditorTransform, MovingEnds)
{
    Annotation arrow = spanning(Kind::arrow, {0, 0}, {40, 0});
    arrow.curveControl = Point{20, 20};
    const Annotation ruler = spanning(Kind::measure, {10, 10}, {30, 10});
    model->setAnnotations({arrow, ruler});

    // The control point keeps its place when an end moves, so the shape of the bend changes with
    // it.
    model->moveEndpoint(arrow.id, 1, {50, 10});
    EXPECT_EQ(at(0).points, (QList<Point>{{0, 0}, {50, 10}}));
    EXPECT_EQ(at(0).curveControl, Point(20, 20));
    model->moveEndpoint(arrow.id, 2, {1, 1}); // no such point
    EXPECT_EQ(at(0).points.size(), 2);

    // A ruler of no length would have nothing to measure. The move is dropped, and the label is
    // not written either.
    model->moveEndpoint(ruler.id, 0, {30, 10}); // onto the other end: refused
    EXPECT_EQ(at(1).points.first(), Point(10, 10));
    EXPECT_TRUE(at(1).text.isEmpty());
    // A successful move rewrites the label from the new length: x = 0 to 30 at one pixel per unit
    // gives 30px.
    model->moveEndpoint(ruler.id, 0, {0, 10});
    EXPECT_EQ(at(1).text, QStringLiteral("30px"));
    EXPECT_FALSE(model->canUndo());
}

TEST_F(EditorTransform, BadEndpointIndicesChangeNothingAndAreLogged)
{
    // The third point does exist in the list, but a ruler has just two ends, so index 2 must still
    // be refused.
    Annotation threePoints = spanning(Kind::measure, {10, 10}, {30, 10});
    threePoints.points.append({40, 10});
    // With a single point, even index 0 has to be refused: there is no other end to measure the
    // length to.
    Annotation onePoint = spanning(Kind::measure, {10, 10}, {10, 10});
    onePoint.points = {{10, 10}};
    const Annotation line = spanning(Kind::line, {0, 0}, {40, 0});
    struct Case {
        const char* name;
        Annotation annotation;
        int index;
    } cases[] = {
        {"negative index on a line", line, -1},
        {"negative index on a ruler", spanning(Kind::measure, {0, 0}, {5, 0}), -1},
        {"third end of a ruler", threePoints, 2},
        {"one-point ruler, first end", onePoint, 0},
        {"one-point ruler, second end", onePoint, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model->setAnnotations({c.annotation});
        // The capture covers just this one call, so each case has to produce its own log entry and
        // cannot pass on an earlier one.
        testing::internal::CaptureStderr();
        model->moveEndpoint(c.annotation.id, c.index, {25, 25});
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find("Morvex: ignored a move of endpoint"), std::string::npos) << log;
        EXPECT_EQ(at(0).points, c.annotation.points);
        EXPECT_EQ(at(0).text, c.annotation.text);
    }
}

TEST_F(EditorTransform, BubbleTailsOnTextOnly)
{
    const Annotation note = text(Annotation::TextStyle::plain, std::nullopt);
    const Annotation arrow = spanning(Kind::arrow, {0, 0}, {40, 0});
    model->setAnnotations({note, arrow});
    // The kind decides and not the style: a plain text accepts a tail tip, whereas the arrow's
    // control point is left alone.
    model->setBubbleTail(note.id, {3, 4});
    model->setBubbleTail(arrow.id, {3, 4});
    EXPECT_EQ(at(0).curveControl, Point(3, 4));
    EXPECT_EQ(at(1).curveControl, std::nullopt);
}

TEST_F(EditorTransform, AnOptionDragCopyIsEverythingButTheIdAndWrapCap)
{
    // The fields get values chosen to stand out, so that one the copy forgets would show up in the
    // comparison below.
    Annotation source = text(Annotation::TextStyle::bubble, Point{3, 4});
    source.colorHex = QStringLiteral("#123456");
    source.lineWidth = 7;
    source.fontSize = 31;
    source.fillStyle = Annotation::FillStyle::hatched;
    source.rounded = true;
    source.dimLevel = 0.3;
    source.image = QImage(2, 2, QImage::Format_ARGB32);
    source.snappedRects = {{1, 2, 3, 4}};
    source.highlightOnDark = true;
    source.rotation = 0.25;
    source.wrapCap = 90;
    model->setAnnotations({source});

    const auto id = model->duplicateForDrag(source.id);
    ASSERT_TRUE(id);
    ASSERT_EQ(model->annotations().size(), 2);
    const Annotation& copy = at(1);
    EXPECT_EQ(copy.id, *id);
    EXPECT_NE(copy.id, source.id);
    EXPECT_EQ(model->selectedID(), copy.id);
    // Lists the compared fields by hand, leaving out id and wrapCap. A field added to Annotation
    // has to be added here too, or its loss in a copy goes unnoticed. Equal cache keys mean that
    // both images share the same pixel data.
    const auto sameBut = [](const Annotation& a, const Annotation& b) {
        return a.kind == b.kind && a.points == b.points && a.colorHex == b.colorHex && a.lineWidth == b.lineWidth && a.text == b.text
            && a.fontSize == b.fontSize && a.stepNumber == b.stepNumber && a.fillStyle == b.fillStyle && a.textStyle == b.textStyle
            && a.rounded == b.rounded && a.dimLevel == b.dimLevel && a.image.cacheKey() == b.image.cacheKey()
            && a.curveControl == b.curveControl && a.snappedRects == b.snappedRects && a.highlightOnDark == b.highlightOnDark
            && a.rotation == b.rotation;
    };
    EXPECT_TRUE(sameBut(copy, source));
    EXPECT_EQ(copy.wrapCap, std::nullopt);

    // Pasted, the copy moves as a whole, the bubble's tail tip included.
    model->setSelectedID(source.id);
    model->handleCopy();
    ASSERT_TRUE(model->pasteAnnotation());
    // Pasting shifts by (24, -24): the tip goes from (3, 4) to (27, -20). In a move of the same
    // bubble the tip would stay where it was.
    EXPECT_EQ(model->annotations().last().curveControl, Point(27, -20));
    EXPECT_EQ(model->annotations().last().snappedRects, (QList<Rect>{{25, -22, 3, 4}}));

    EXPECT_EQ(model->duplicateForDrag(QUuid::createUuid()), std::nullopt);
}

TEST_F(EditorTransform, AnOptionDragCopyOfAStepTakesTheNextNumber)
{
    const Annotation badge = step({10, 10}, 3);
    model->setAnnotations({badge});
    // The counter is set apart from the badge's own 3, so the copy's 7 can have come from nowhere
    // else.
    model->stepCounter = 7;
    model->duplicateForDrag(badge.id);
    EXPECT_EQ(at(1).stepNumber, 7);
    EXPECT_EQ(model->stepCounter, 8);
    // The copy and its new number form one undo step, after which the history is empty.
    model->undo();
    EXPECT_EQ(model->annotations().size(), 1);
    EXPECT_FALSE(model->canUndo());
}

TEST_F(EditorTransform, DeletionRenumbersTheStepsAfterTheRemovedOnes)
{
    // The rectangle sits among the badges to show that renumbering passes it over. Its own
    // stepNumber is 1, which explains the second 1 in the expected lists.
    const QList<Annotation> steps{step({0, 0}, 1), step({10, 0}, 2), spanning(Kind::rectangle, {0, 0}, {5, 5}), step({20, 0}, 3),
                                  step({30, 0}, 4)};
    struct Case {
        const char* name;
        QList<qsizetype> removed;
        QList<std::int64_t> left;
        std::int64_t next;
    } cases[] = {
        {"step 2", {1}, {1, 1, 2, 3}, 4},
        {"steps 2 and 3", {1, 3}, {1, 1, 2}, 3},
        {"the rectangle", {2}, {1, 2, 3, 4}, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model->setAnnotations(steps);
        // Reset for each case, since the deletion in the case before has already changed the
        // counter.
        model->stepCounter = 5;
        QSet<QUuid> ids;
        for (qsizetype i : c.removed)
            ids.insert(steps[i].id);
        model->setSelectedIDs(ids);
        model->deleteSelected();
        QList<std::int64_t> left;
        for (const Annotation& a : model->annotations())
            left.append(a.stepNumber);
        EXPECT_EQ(left, c.left);
        EXPECT_EQ(model->stepCounter, c.next);
    }
}
