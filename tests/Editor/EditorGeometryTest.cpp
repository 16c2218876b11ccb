/*
 * Checks the editor's geometry rules through static functions of the view model, so no model is
 * opened and no state passes between tests. Two local builders make annotations and recognised
 * text lines by hand, and the results are compared with numbers worked out beforehand. The rules
 * covered are the bounds of annotations, snapping with shift held, whether a stroke counts as
 * lying on text, measure labels, and the rectangle arithmetic used to erase, dedupe and merge
 * highlights. Coordinates have y growing upwards, and most tests walk a table whose rows sit on
 * either side of a limit.
 */
#include "Editor/EditorViewModel.h"

#include "EditorTestSupport.h"
#include "EditorViewModelTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using EditorViewModelTestSupport::spanning;
using Platform::Point;
using Platform::Rect;
using Kind = Annotation::Kind;
using VM = EditorViewModel;

namespace {

// Takes the point list as it is, so a test can also build the odd shapes that two corners cannot
// express: no points at all, or a single one.
Annotation withPoints(Kind kind, QList<Point> points, double lineWidth)
{
    Annotation a;
    a.kind = kind;
    a.points = std::move(points);
    a.lineWidth = lineWidth;
    return a;
}

// A line of text of `size` with its bottom-left corner at `origin`, upright.
OCR::TextFragment fragment(Point origin, Platform::Size size)
{
    OCR::TextFragment f;
    f.box = {origin.x, origin.y, size.width, size.height};
    f.transform = QTransform::fromTranslate(origin.x, origin.y);
    // The size is kept in the line's own frame, before the transform. The tilted test replaces
    // only the transform, so this and localSize must be enough to place the line.
    f.localSize = size;
    return f;
}

// The tolerance of 0.01 leaves room for expected values rounded to four places, such as 7.0711 for
// 10 / sqrt(2).
void expectNear(Point actual, Point expected)
{
    EXPECT_NEAR(actual.x, expected.x, 0.01);
    EXPECT_NEAR(actual.y, expected.y, 0.01);
}

} // namespace

TEST(EditorGeometry, BoundsByKind)
{
    // The points run from (0, 0) to (50, 0), well away from the snapped rectangle, so the expected
    // box shows that snapped rectangles replace the points and get no margin from the width of 12.
    Annotation snapped = withPoints(Kind::highlighter, {{0, 0}, {50, 0}}, 12);
    snapped.snappedRects = {{10, 20, 80, 14}};
    Annotation filled = spanning(Kind::rectangle, {10, 10}, {50, 40}, 6);
    filled.fillStyle = Annotation::FillStyle::filled;
    // The box follows the curve and not its control point: a height of 40 plus a margin of 2 at
    // both ends gives 44, where a box around the control point would be 84 high.
    Annotation curved = spanning(Kind::arrow, {0, 0}, {100, 0}, 2);
    curved.curveControl = Point{50, 80}; // the curve's middle lies at y 40

    struct Case {
        const char* name;
        Annotation annotation;
        // Selection grows the shape by half the line width but at least 2: width 6 gives 3, width
        // 1 gives 2. Visual is what gets painted, so a fill adds nothing, a thin outline adds its
        // true 0.5, and a freehand highlight of width 12 grows by 18. Geometry is the bare shape,
        // except that arrows and steps give the same box for all three. A step is centred on its
        // last point.
        Rect selection, visual, geometry;
    } cases[] = {
        // The margin never drops below 2, so a one-point stroke still has a 4-point box.
        {"pen dot", withPoints(Kind::pen, {{5, 5}}, 1), {3, 3, 4, 4}, {3, 3, 4, 4}, {5, 5, 0, 0}},
        {"pen without points", withPoints(Kind::pen, {}, 4), Rect::null(), Rect::null(), Rect::null()},
        {"snapped highlight", snapped, {10, 20, 80, 14}, {10, 20, 80, 14}, {10, 20, 80, 14}},
        {"freehand highlight", withPoints(Kind::highlighter, {{0, 0}, {10, 4}}, 12), {-6, -6, 22, 16}, {-18, -18, 46, 40}, {0, 0, 10, 4}},
        {"filled rectangle", filled, {7, 7, 46, 36}, {10, 10, 40, 30}, {10, 10, 40, 30}},
        {"outline rectangle", spanning(Kind::rectangle, {10, 10}, {50, 40}, 6), {7, 7, 46, 36}, {7, 7, 46, 36}, {10, 10, 40, 30}},
        {"thin outline ellipse", spanning(Kind::ellipse, {10, 10}, {50, 40}, 1), {8, 8, 44, 34}, {9.5, 9.5, 41, 31}, {10, 10, 40, 30}},
        {"straight arrow", spanning(Kind::arrow, {0, 0}, {100, 0}, 2), {-2, -2, 104, 4}, {-2, -2, 104, 4}, {-2, -2, 104, 4}},
        {"curved arrow", curved, {-2, -2, 104, 44}, {-2, -2, 104, 44}, {-2, -2, 104, 44}},
        {"step", withPoints(Kind::step, {{0, 0}, {100, 100}}, 5), {84.6, 84.6, 30.8, 30.8}, {84.6, 84.6, 30.8, 30.8}, {84.6, 84.6, 30.8, 30.8}},
        {"step without points", withPoints(Kind::step, {}, 5), Rect::null(), Rect::null(), Rect::null()},
        {"blur", spanning(Kind::blur, {30, 40}, {10, 10}, 4), {8, 8, 24, 34}, {10, 10, 20, 30}, {10, 10, 20, 30}},
        {"image without points", withPoints(Kind::image, {}, 1), {-2, -2, 4, 4}, Rect::zero(), Rect::zero()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto expectRect = [](const Rect& actual, const Rect& expected) {
            // A null rectangle is recognised by its state, so its coordinates are not compared.
            // The return leaves only the lambda, and the other two bounds are still checked.
            if (expected.isNull()) {
                EXPECT_TRUE(actual.isNull());
                return;
            }
            EXPECT_NEAR(actual.minX(), expected.minX(), 1e-9);
            EXPECT_NEAR(actual.minY(), expected.minY(), 1e-9);
            EXPECT_NEAR(actual.width(), expected.width(), 1e-9);
            EXPECT_NEAR(actual.height(), expected.height(), 1e-9);
        };
        expectRect(VM::selectionBounds(c.annotation), c.selection);
        expectRect(VM::visualBounds(c.annotation), c.visual);
        expectRect(VM::geometryBounds(c.annotation), c.geometry);
    }
}

TEST(EditorGeometry, TextBoundsAreItsBox)
{
    EditorTestSupport::useTestFont();
    Annotation text = withPoints(Kind::text, {{10, 100}}, 2);
    text.text = QStringLiteral("Hello");
    // The expected box comes from the annotation itself, so no font metrics are written down here.
    // What is checked is that none of the three bounds adds a margin for the line width of 2.
    EXPECT_EQ(VM::selectionBounds(text), text.textRect());
    EXPECT_EQ(VM::visualBounds(text), text.textRect());
    EXPECT_EQ(VM::geometryBounds(text), text.textRect());
}

// The second point is 4 away from the endless line through the segment but hypot(3, 4) = 5 from
// its end, so it shows that the projection is clamped. The third needs care because projecting
// onto a segment divides by its squared length, here 0.
TEST(EditorGeometry, DistanceToSegment)
{
    EXPECT_DOUBLE_EQ(VM::distanceToSegment({5, 3}, {0, 0}, {10, 0}), 3);
    EXPECT_DOUBLE_EQ(VM::distanceToSegment({13, 4}, {0, 0}, {10, 0}), 5); // beyond the end: to the end
    EXPECT_DOUBLE_EQ(VM::distanceToSegment({3, 4}, {0, 0}, {0, 0}), 5);   // a segment of no length
}

TEST(EditorGeometry, ShiftConstraint)
{
    // Lines and arrows turn to the nearest multiple of 45 degrees and keep their length, so (10,
    // 9) at 42 degrees becomes about (9.51, 9.51). Rectangles and ellipses become squares and
    // circles with the larger offset as the side, and keep the sign of both offsets: (-3, 8) gives
    // (-8, 8).
    struct Case {
        Kind kind;
        Point to;
        Point expected;
    } cases[] = {
        {Kind::arrow, {10, 4}, {std::hypot(10, 4), 0}},                  // 21.8 degrees: flat, same length
        {Kind::arrow, {10 * std::cos(M_PI / 6), 5}, {7.0711, 7.0711}},    // 30 degrees: the diagonal
        {Kind::line, {10, 9}, {std::hypot(10, 9) / std::sqrt(2), std::hypot(10, 9) / std::sqrt(2)}},
        {Kind::line, {-10, -0.5}, {-std::hypot(10, 0.5), 0}},
        {Kind::arrow, {0, 0}, {0, 0}},                                    // no length: left alone
        {Kind::rectangle, {10, -4}, {10, -10}},
        {Kind::rectangle, {0, 7}, {7, 7}},                                // a zero offset counts as positive
        {Kind::ellipse, {-3, 8}, {-8, 8}},
        {Kind::blur, {0, 0}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(rawValue(c.kind).toStdString() + " to " + std::to_string(c.to.x) + "," + std::to_string(c.to.y));
        expectNear(VM::constrained({0, 0}, c.to, c.kind), c.expected);
    }
    // The same offset of (10, 4) as in the first row, from a start away from the origin: the
    // constraint works on the offset and adds the start back.
    expectNear(VM::constrained({100, 50}, {110, 54}, Kind::line), {100 + std::hypot(10, 4), 50});
}

TEST(EditorGeometry, StrokeOverTextNeedsAThirdOfItsPointsOnText)
{
    // The line covers y 100 to 120, so the three points at y 110 lie on it and the six at y 300
    // are far off.
    const std::vector<OCR::TextFragment> lines{fragment({0, 100}, {200, 20})};
    QList<Point> stroke;
    for (int i = 0; i < 3; ++i)
        stroke.append({50.0 + i * 10, 110});
    for (int i = 0; i < 6; ++i)
        stroke.append({50.0 + i * 10, 300});
    EXPECT_TRUE(VM::isStrokeOverText(stroke, lines)); // 3 of 9
    // Swaps a point on the text for one far below it, which keeps the total at nine and changes
    // only the share.
    stroke.removeFirst();
    stroke.append({0, 0});
    EXPECT_FALSE(VM::isStrokeOverText(stroke, lines)); // 2 of 9
    EXPECT_FALSE(VM::isStrokeOverText({}, lines));     // no points cover no text
    EXPECT_FALSE(VM::isStrokeOverText({{50, 110}}, {}));
}

TEST(EditorGeometry, TextLinesCatchPointsJustBesideAndAboveThem)
{
    // A 200 x 20 line: 2 points of slack sideways (left edge in, right edge out) and 12 above
    // and below.
    const std::vector<OCR::TextFragment> lines{fragment({0, 100}, {200, 20})};
    struct Case {
        Point p;
        bool onText;
    } cases[] = {
        {{-1, 110}, true}, {{-2, 110}, true}, {{-3, 110}, false},
        {{201, 110}, true}, {{202, 110}, false}, {{203, 110}, false},
        {{100, 88}, true}, {{100, 87.9}, false}, {{100, 131.9}, true}, {{100, 132}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.p.x) + "," + std::to_string(c.p.y));
        // With a single point the share is either 1 of 1 or 0 of 1, so the result tells directly
        // whether that point hit the line.
        EXPECT_EQ(VM::isStrokeOverText({c.p}, lines), c.onText);
    }
}

TEST(EditorGeometry, TiltedLinesAreTestedInTheirOwnFrame)
{
    OCR::TextFragment tilted = fragment({0, 0}, {100, 10});
    tilted.transform = QTransform().translate(50, 50).rotate(90); // runs straight up from (50, 50)
    // The transform maps local (x, y) to (50 - y, 50 + x), so (45, 120) is local (70, 5), inside
    // the 100 x 10 line. The next point, (120, 55), would be on the line if the rotation were
    // ignored, but its local position is (5, -70).
    EXPECT_TRUE(VM::isStrokeOverText({{45, 120}}, {tilted}));
    EXPECT_FALSE(VM::isStrokeOverText({{120, 55}}, {tilted}));
}

TEST(EditorGeometry, MeasureLabels)
{
    // Points are pixels divided by the scale and rounded: 3 / 2 = 1.5 reads 2pt. A scale below 1
    // counts as 1, so 5 pixels at 0.5 stay 5pt and do not become 10pt. Pixel labels ignore the
    // scale.
    struct Case {
        std::int64_t pixels;
        MeasureUnit unit;
        double scale;
        const char* label;
    } cases[] = {
        {200, MeasureUnit::px, 2, "200px"}, {200, MeasureUnit::pt, 2, "100pt"}, {3, MeasureUnit::pt, 2, "2pt"},
        {5, MeasureUnit::pt, 0.5, "5pt"},   {0, MeasureUnit::pt, 2, "0pt"},     {0, MeasureUnit::px, 2, "0px"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VM::measureLabel(c.pixels, c.unit, c.scale), QString::fromLatin1(c.label));
}

TEST(EditorGeometry, EraserCutsHorizontalSpansOutOfLines)
{
    // Spans x 0 to 100 and y 10 to 22. An eraser that meets only part of that height still cuts
    // the full height, as the rows with a 2-point-high eraser show. Remaining pieces of 0.5 or
    // less are dropped, and sharing just an edge cuts nothing.
    const Rect line(0, 10, 100, 12);
    struct Case {
        const char* name;
        QList<Rect> erase;
        QList<Rect> rects;
        QList<Rect> expected;
    } cases[] = {
        {"middle", {{10, 0, 40, 50}}, {line}, {{0, 10, 10, 12}, {50, 10, 50, 12}}},
        {"gap of exactly 0.5 at both ends", {{0.5, 15, 99, 2}}, {line}, {}},
        {"gap of 0.6 kept", {{0.6, 15, 98.8, 2}}, {line}, {{0, 10, 0.6, 12}, {99.4, 10, 0.6, 12}}},
        {"overlapping erasers cut one hole", {{40, 12, 20, 4}, {20, 12, 30, 4}}, {line}, {{0, 10, 20, 12}, {60, 10, 40, 12}}},
        {"touching an edge", {{100, 10, 20, 12}, {0, 22, 100, 5}}, {line}, {line}},
        {"untouched lines keep their place", {{10, 0, 40, 30}}, {{0, 100, 50, 10}, line, {60, 200, 5, 5}},
         {{0, 100, 50, 10}, {0, 10, 10, 12}, {50, 10, 50, 12}, {60, 200, 5, 5}}},
        {"no eraser", {}, {line}, {line}},
        {"nothing to cut", {{0, 0, 10, 10}}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<Rect> actual = VM::subtractingErase(c.erase, c.rects);
        // Stops here on a wrong count, since the loop below indexes both lists by the same i.
        ASSERT_EQ(actual.size(), c.expected.size());
        for (qsizetype i = 0; i < actual.size(); ++i) {
            // Horizontal edges come out of arithmetic such as 0.6 + 98.8 and need a tolerance; the
            // vertical ones must pass through unchanged and are compared exactly.
            EXPECT_NEAR(actual[i].minX(), c.expected[i].minX(), 1e-9) << i;
            EXPECT_NEAR(actual[i].width(), c.expected[i].width(), 1e-9) << i;
            EXPECT_EQ(actual[i].minY(), c.expected[i].minY()) << i;
            EXPECT_EQ(actual[i].height(), c.expected[i].height()) << i;
        }
    }
}

TEST(EditorGeometry, DedupingKeepsTheRectanglesNothingElseHolds)
{
    const Rect a(10, 10, 50, 12);
    // Sticks out of a by 0.4 on all sides, which still counts as held by a, so the earlier
    // rectangle wins. The 1 point of b is too much for that, and there b holds a instead.
    const Rect slack = a.insetBy(-0.4, -0.4);
    const Rect b = a.insetBy(-1, -1);
    const Rect other(100, 10, 20, 12);
    EXPECT_EQ(VM::dedupedRects({a, a}), QList<Rect>{a});
    EXPECT_EQ(VM::dedupedRects({a, slack}), QList<Rect>{a});
    EXPECT_EQ(VM::dedupedRects({a, other, b}), (QList<Rect>{other, b})); // b replaces a at the end
    EXPECT_EQ(VM::dedupedRects({b, a}), QList<Rect>{b});
    EXPECT_TRUE(VM::dedupedRects({}).isEmpty());
}

TEST(EditorGeometry, HighlightsOverlapWithinTwoPoints)
{
    const Rect a(0, 0, 50, 10);
    EXPECT_TRUE(VM::highlightsOverlap({a}, {{51.5, 0, 20, 10}}));
    EXPECT_FALSE(VM::highlightsOverlap({a}, {{52.5, 0, 20, 10}}));
    EXPECT_FALSE(VM::highlightsOverlap({a}, {{52, 0, 20, 10}})); // touches only once grown
    // One touching pair is enough: the first rectangle is far away, while a ends at y 10, 1 below
    // the other. The slack therefore works vertically too.
    EXPECT_TRUE(VM::highlightsOverlap({{200, 0, 1, 1}, a}, {{0, 11, 5, 5}}));
    EXPECT_FALSE(VM::highlightsOverlap({}, {a}));
    EXPECT_FALSE(VM::highlightsOverlap({a}, {}));
}
