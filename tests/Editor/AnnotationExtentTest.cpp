/*
 * Checks how far the ink of an annotation reaches and how that reach enlarges the rectangle of a
 * flattened image. Nothing is painted: tables pair annotations with rectangles worked out by hand,
 * compared to within 1e-9. The chain goes from visualExtent, before any turning, through
 * rotatedVisualExtent to contentRect, which adds margins for annotations outside the image. The
 * last test covers matteBands, which splits the area around an inner rectangle into strips.
 */
#include "Editor/AnnotationDrawing.h"
#include "Editor/AnnotationFlattener.h"

#include "EditorTestSupport.h"
#include "EditorViewModelTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using EditorViewModelTestSupport::spanning;
using Platform::Point;
using Platform::Rect;
using Kind = Annotation::Kind;

namespace {

// A null rectangle means that there is no extent and fails here, while Rect::zero() is a real,
// empty one and passes. The label is added to the messages because many table rows share this
// helper.
void expectRect(const Rect& actual, const Rect& expected, const std::string& what)
{
    ASSERT_FALSE(actual.isNull()) << what;
    EXPECT_NEAR(actual.minX(), expected.minX(), 1e-9) << what;
    EXPECT_NEAR(actual.minY(), expected.minY(), 1e-9) << what;
    EXPECT_NEAR(actual.width(), expected.width(), 1e-9) << what;
    EXPECT_NEAR(actual.height(), expected.height(), 1e-9) << what;
}

Annotation withFill(Annotation a, Annotation::FillStyle fill)
{
    a.fillStyle = fill;
    return a;
}

Annotation highlighter(QList<Point> points, QList<Rect> snapped, double lineWidth)
{
    // The empty corners are placeholders; both lists are replaced, so that free and snapped
    // highlights can be built alike.
    Annotation a = spanning(Kind::highlighter, {}, {}, lineWidth);
    a.points = std::move(points);
    a.snappedRects = std::move(snapped);
    return a;
}

Annotation textAt(Point p, Annotation::TextStyle style)
{
    Annotation a = spanning(Kind::text, p, p);
    // A single point makes the box follow the text; two points would be read as a dragged box with
    // a fixed width.
    a.points = {p};
    a.text = QStringLiteral("Label");
    a.textStyle = style;
    return a;
}

class AnnotationExtent : public testing::Test {
protected:
    static void SetUpTestSuite() { EditorTestSupport::useTestFont(); }
};

} // namespace

TEST_F(AnnotationExtent, EachKindReachesAsFarAsItsInk)
{
    Annotation pen = spanning(Kind::pen, {0, 0}, {10, 5}, 4);
    // The extra point makes the range x -3 to 10 and y 0 to 8. Half of the stroke, 2, on each side
    // gives x -5 to 12 and y -2 to 10, the 17 by 12 expected below.
    pen.points.insert(1, Point{-3, 8});
    Annotation noPoints = spanning(Kind::blur, {}, {}, 10);
    noPoints.points.clear();

    // Some rows give the corners in reverse, so ordering is tested too: (30, 20) and (10, 10) make
    // a box of 20 by 10, and width 4 grows it to 24 by 14 from (8, 8). The snapped row has a point
    // at x 90 that must not count. The step is centred on its last point, with radius 13 plus 0.78
    // for half of the ring.
    const struct {
        const char* what;
        Annotation annotation;
        Rect extent;
    } cases[] = {
        {"pen: every point, half the stroke", pen, {-5, -2, 17, 12}},
        {"line under 1 wide counts as 1", spanning(Kind::line, {0, 0}, {10, 0}, 0.2), {-0.5, -0.5, 11, 1}},
        {"free highlighter: half its triple stroke", highlighter({{0, 0}, {10, 0}}, {}, 2), {-3, -3, 16, 6}},
        {"snapped highlighter: its rectangles", highlighter({{0, 0}, {90, 0}}, {{0, 0, 10, 5}, {20, 1, 5, 6}}, 2), {0, 0, 25, 7}},
        {"outlined rectangle", spanning(Kind::rectangle, {30, 20}, {10, 10}, 4), {8, 8, 24, 14}},
        {"hatched ellipse", withFill(spanning(Kind::ellipse, {10, 10}, {30, 20}, 4), Annotation::FillStyle::hatched), {8, 8, 24, 14}},
        {"filled rectangle: its box", withFill(spanning(Kind::rectangle, {10, 10}, {30, 20}, 4), Annotation::FillStyle::filled), {10, 10, 20, 10}},
        {"blur: its box whatever the width", spanning(Kind::blur, {40, 5}, {10, 25}, 30), {10, 5, 30, 20}},
        {"spotlight", spanning(Kind::spotlight, {0, 0}, {5, 5}, 30), {0, 0, 5, 5}},
        {"image", spanning(Kind::image, {5, 5}, {0, 0}, 30), {0, 0, 5, 5}},
        {"region without points: zero at the origin", noPoints, Rect::zero()},
        {"step: badge and half its ring", spanning(Kind::step, {0, 0}, {50, 50}, 4), {50 - 13.78, 50 - 13.78, 27.56, 27.56}},
    };
    for (const auto& c : cases)
        expectRect(AnnotationDrawing::visualExtent(c.annotation), c.extent, c.what);
}

TEST_F(AnnotationExtent, KindsWithoutInkHaveNoExtent)
{
    Annotation arrow = spanning(Kind::arrow, {}, {});
    arrow.points.clear();
    Annotation step = spanning(Kind::step, {}, {});
    step.points.clear();
    // The arrow and the step have no points. The ruler does have some, yet it reports no extent,
    // and therefore cannot enlarge the content rectangle further down.
    for (const Annotation& a : {arrow, step, spanning(Kind::measure, {-50, 0}, {50, 0})})
        EXPECT_TRUE(AnnotationDrawing::visualExtent(a).isNull()) << rawValue(a.kind).toStdString();
}

TEST_F(AnnotationExtent, ArrowIsTheBoxOfItsInk)
{
    const Annotation arrow = spanning(Kind::arrow, {0, 0}, {200, 0}, 4);
    const Rect e = AnnotationDrawing::visualExtent(arrow);
    // The head is wider than the shaft and the ink is symmetric about the shaft.
    EXPECT_GT(e.height(), 8);
    // The shaft runs along y 0, so ink that is symmetric about it has its middle there.
    EXPECT_NEAR(e.midY(), 0, 1e-6);
    EXPECT_LE(e.minX(), 0.5);
    EXPECT_GE(e.maxX(), 199);

    Annotation bent = arrow;
    // The middle of a quadratic curve rises half as high as its control point, so the bend peaks
    // at 75 and the chord stays at 0.
    bent.curveControl = Point{100, 150};
    EXPECT_GT(AnnotationDrawing::visualExtent(bent).maxY(), 60); // the curve's ink, not the chord
}

TEST_F(AnnotationExtent, TextIsItsBoxAndABubbleTakesItsTail)
{
    const Annotation plain = textAt({20, 100}, Annotation::TextStyle::plain);
    expectRect(AnnotationDrawing::visualExtent(plain), plain.textRect(), "plain");
    const Annotation bubble = textAt({20, 100}, Annotation::TextStyle::bubble);
    const Rect box = bubble.textRect();
    // Here the bubble is its box grown by 10 on each side; the reach of a distant tail is measured
    // below, through rotatedVisualExtent.
    expectRect(AnnotationDrawing::visualExtent(bubble), box.insetBy(-10, -10), "bubble");

    Annotation farTail = bubble;
    farTail.curveControl = Point{500, -300};
    const Rect e = AnnotationDrawing::rotatedVisualExtent(farTail);
    // The tail adds 19 around its tip, while the left side, away from the tail, still ends at the
    // grown box.
    EXPECT_NEAR(e.maxX(), 500 + 19, 1e-9);
    EXPECT_NEAR(e.minY(), -300 - 19, 1e-9);
    EXPECT_NEAR(e.minX(), box.minX() - 10, 1e-9);
}

TEST_F(AnnotationExtent, RotationTurnsTheGrownBoxAboutTheShapeCentre)
{
    Annotation r = spanning(Kind::rectangle, {0, 0}, {40, 20}, 4);
    r.rotation = std::numbers::pi / 4;
    // The grown box is 44 x 24 about (20, 10); turned by 45 degrees each half side is 34 / sqrt 2.
    const double half = (44 + 24) / 2 * std::sqrt(0.5);
    // The half side is 34 * 0.7071, about 24.04, so the turned box runs from about -4.04 to 44.04
    // in x.
    expectRect(AnnotationDrawing::rotatedVisualExtent(r), {20 - half, 10 - half, 2 * half, 2 * half}, "rotated");

    Annotation line = spanning(Kind::line, {0, 0}, {40, 0}, 2);
    line.rotation = 1; // not a rotatable kind
    expectRect(AnnotationDrawing::rotatedVisualExtent(line), AnnotationDrawing::visualExtent(line), "line");
}

TEST_F(AnnotationExtent, ContentRectGrowsOnlyPastTheTolerance)
{
    const Platform::Size image(100, 50);
    // Up to 1 unit past an edge is ignored. Beyond that, the side grows by the overshoot plus a
    // margin of the overshoot less 1, at most 8: 1.5 past gives 1.5 + 0.5 = 2, 3 past gives 3 + 2
    // = 5, and 20 past gives 20 + 8 = 28. The sides are judged separately, and blur is used
    // because its extent equals its box.
    const struct {
        const char* what;
        QList<Annotation> annotations;
        Rect content;
    } cases[] = {
        {"no annotations", {}, {0, 0, 100, 50}},
        {"within 1 unit", {spanning(Kind::blur, {-0.5, -1}, {101, 50.5})}, {0, 0, 100, 50}},
        {"a ruler half outside", {spanning(Kind::measure, {-60, 10}, {40, 10})}, {0, 0, 100, 50}},
        {"20 past the left edge: 8 more", {spanning(Kind::blur, {-20, 10}, {10, 20})}, {-28, 0, 128, 50}},
        {"1.5 past the top: 0.5 more", {spanning(Kind::blur, {10, 40}, {20, 51.5})}, {0, 0, 100, 52}},
        {"two sides, each measured before margins",
         {spanning(Kind::blur, {-3, 10}, {10, 20}), spanning(Kind::blur, {90, -10}, {130, 20})},
         {-5, -18, 143, 68}},
        {"one inside the tolerance beside one outside",
         {spanning(Kind::blur, {-0.9, 10}, {10, 20}), spanning(Kind::blur, {50, 10}, {102, 20})},
         {0, 0, 103, 50}},
    };
    for (const auto& c : cases)
        expectRect(AnnotationFlattener::contentRect(image, c.annotations), c.content, c.what);
}

TEST_F(AnnotationExtent, ContentRectTakesABubbleTail)
{
    Annotation bubble = textAt({20, 49}, Annotation::TextStyle::bubble);
    // For a bubble the control point is the tip of the tail, placed here far above an image 50
    // high.
    bubble.curveControl = Point{50, 400};
    const Rect content = AnnotationFlattener::contentRect({100, 50}, {bubble});
    // Reaching 419 - 50 = 369 past the top adds the full 8.
    EXPECT_NEAR(content.maxY(), 400 + 19 + 8, 1e-9);
    // The box hangs from y 49 and does not reach past the lower edge by more than the tolerance,
    // so this side stays.
    EXPECT_EQ(content.minY(), 0);
}

TEST(AnnotationFlattener, MatteBandsSurroundTheInnerRectangle)
{
    const Rect outer(0, 0, 100, 50);
    // The left and right strips take the full height, and the other two span just the width of the
    // inner rectangle, so no strip overlaps another. Strips without area are left out, and an
    // inner rectangle that overhangs is cut to the outer one. In the row named inside, the areas
    // are 500 + 1000 + 350 + 1050 = 2900, which is 5000 less the inner 2100.
    const struct {
        const char* what;
        Rect inner;
        QList<Rect> bands;
    } cases[] = {
        {"equal", outer, {}},
        {"disjoint", {200, 0, 10, 10}, {outer}},
        {"flush left", {0, 10, 80, 30}, {{80, 0, 20, 50}, {0, 0, 80, 10}, {0, 40, 80, 10}}},
        {"inside", {10, 5, 70, 30}, {{0, 0, 10, 50}, {80, 0, 20, 50}, {10, 0, 70, 5}, {10, 35, 70, 15}}},
        {"overhanging the right", {20, 0, 200, 50}, {{0, 0, 20, 50}}},
    };
    for (const auto& c : cases) {
        const QList<Rect> bands = AnnotationFlattener::matteBands(outer, c.inner);
        // The order of the strips is part of the expectation, and equal sizes are needed before
        // the lists are indexed together.
        ASSERT_EQ(bands.size(), c.bands.size()) << c.what;
        for (qsizetype i = 0; i < bands.size(); ++i)
            expectRect(bands[i], c.bands[i], c.what);
    }
}
