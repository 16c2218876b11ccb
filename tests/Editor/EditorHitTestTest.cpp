/*
 * Checks which image points count as touching an annotation, and how picking, selecting and
 * marquee selection build on that. The earlier tests make one annotation at a time and pass it
 * with a point straight to annotationHit() through the fixture's hits(), so it need not be in the
 * model. The last three tests fill the model with setAnnotations() first, because hitTest(), the
 * selection getters and ids() work on its list. Coordinates are image points of a 400 x 300
 * capture; the fit scale converts a tolerance given in view points into image points.
 */
#include "Editor/EditorViewModel.h"

#include "Editor/AnnotationDrawing.h"

#include "EditorTestSupport.h"
#include "EditorViewModelTestSupport.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>
#include <numbers>

using namespace EditorViewModelTestSupport;
using Platform::Point;
using Platform::Rect;
using Kind = Annotation::Kind;

namespace {

class EditorHitTest : public testing::Test {
protected:
    // The defaults and the test font are in place before the model is built, since its constructor
    // already picks up stored preferences such as the last tool.
    void SetUp() override
    {
        registerDefaults();
        EditorTestSupport::useTestFont();
        model = std::make_unique<EditorViewModel>(capture({400, 300}), Platform::Size(400, 300), QList<Annotation>{});
    }

    // Sets the fit scale on every call, so that a scale used by one check cannot leak into the
    // next. At the default of 1, view points and image points are the same length.
    bool hits(const Annotation& a, Point p, double fitScale = 1)
    {
        model->setFitScale(fitScale);
        return model->annotationHit(a, p);
    }

    // The fill decides whether the interior counts: a filled shape is hit at its centre, an
    // outline only near its edge.
    static Annotation filled(Kind kind, Point from, Point to)
    {
        Annotation a = spanning(kind, from, to);
        a.fillStyle = Annotation::FillStyle::filled;
        return a;
    }

    // Without points, as a damaged file can hold it.
    static Annotation bare(Kind kind)
    {
        Annotation a;
        a.kind = kind;
        a.lineWidth = 4;
        return a;
    }

    // Has a single point and no size of its own, so the tests take their probe points from
    // textRect() instead of fixed coordinates.
    static Annotation text(Annotation::TextStyle style)
    {
        Annotation a;
        a.kind = Kind::text;
        a.points = {{100, 200}};
        a.text = QStringLiteral("Look here");
        a.textStyle = style;
        return a;
    }

    std::unique_ptr<EditorViewModel> model;
};

} // namespace

TEST_F(EditorHitTest, ToleranceIsFourViewPointsOrHalfTheStrokePlusTwo)
{
    // Each pair of rows brackets a limit: just below it hits, exactly on it misses. The probe sits
    // straight off the middle of a horizontal line, so the distance in the row is the true
    // distance to the stroke. At fit scale 2 the limit of 4 view points becomes 4 / 2 = 2 image
    // points.
    struct Case {
        double lineWidth;
        double fitScale;
        double distance;
        bool hit;
    } cases[] = {
        {2, 1, 3.9, true}, {2, 1, 4, false},   // max(1 + 2, 4) = 4, strictly less
        {10, 1, 6.9, true}, {10, 1, 7, false}, // 5 + 2 = 7
        {2, 2, 1.9, true}, {2, 2, 2, false},   // view points, so half as many image points
        {2, 0, 1000, true},                    // no fit yet: a huge tolerance, not a division by zero
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.lineWidth) + " / " + std::to_string(c.fitScale) + " / " + std::to_string(c.distance));
        EXPECT_EQ(hits(spanning(Kind::line, {0, 100}, {200, 100}, c.lineWidth), {100, 100 + c.distance}, c.fitScale), c.hit);
    }
}

TEST_F(EditorHitTest, ShapesByFill)
{
    const Annotation outline = spanning(Kind::rectangle, {0, 0}, {100, 60});
    const Annotation ring = spanning(Kind::ellipse, {0, 0}, {100, 60});
    // The probes lie on the horizontal midline where they can, so their distance to the nearest
    // edge is read off x alone. The narrow rectangle is hit at its centre without a fill because x
    // = 3 is 3 away from both long sides, under the tolerance of 4. The point (2, 2) is in the
    // ellipse's box but well outside the curve: (48/50)^2 + (28/30)^2 is about 1.79, above 1. The
    // blur gets no tolerance, and its far edge at x = 100 is already outside.
    struct Case {
        const char* name;
        Annotation annotation;
        Point p;
        bool hit;
    } cases[] = {
        {"outline rectangle, 3 inside its left edge", outline, {3, 30}, true},
        {"outline rectangle, 3.9 outside", outline, {-3.9, 30}, true},
        {"outline rectangle, 4.1 outside", outline, {-4.1, 30}, false},
        {"outline rectangle, centre", outline, {50, 30}, false},
        {"filled rectangle, centre", filled(Kind::rectangle, {0, 0}, {100, 60}), {50, 30}, true},
        {"narrow outline rectangle, centre", spanning(Kind::rectangle, {0, 0}, {6, 60}), {3, 30}, true},
        {"outline ellipse, on its curve", ring, {100, 30}, true},
        {"outline ellipse, just inside its curve", ring, {97, 30}, true},
        {"outline ellipse, centre", ring, {50, 30}, false},
        {"filled ellipse, centre", filled(Kind::ellipse, {0, 0}, {100, 60}), {50, 30}, true},
        {"filled ellipse, corner of its box", filled(Kind::ellipse, {0, 0}, {100, 60}), {2, 2}, false},
        {"blur, inside", spanning(Kind::blur, {0, 0}, {100, 60}), {99, 59}, true},
        {"blur, on its far edge", spanning(Kind::blur, {0, 0}, {100, 60}), {100, 30}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(hits(c.annotation, c.p), c.hit);
    }
}

TEST_F(EditorHitTest, ARotatedShapeIsTestedInItsOwnFrame)
{
    Annotation bar = filled(Kind::rectangle, {50, 90}, {150, 110}); // 100 x 20 about (100, 100)
    // A quarter turn about the centre makes the bar cover x 90 to 110 and y 50 to 150. So (100,
    // 140) is now inside, and (140, 100), which the unrotated bar would contain, is 30 away from
    // it.
    bar.rotation = std::numbers::pi / 2;
    EXPECT_TRUE(hits(bar, {100, 140}));
    EXPECT_FALSE(hits(bar, {140, 100}));
    // A ruler is not rotatable: its rotation is ignored.
    Annotation line = spanning(Kind::line, {50, 100}, {150, 100});
    // If the rotation were applied, the line would run along x = 100 and (140, 100) would be 40
    // away from it.
    line.rotation = std::numbers::pi / 2;
    EXPECT_TRUE(hits(line, {140, 100}));
}

TEST_F(EditorHitTest, ArrowsOnTheirInkAndAlongTheirCurve)
{
    Annotation curved = spanning(Kind::arrow, {0, 0}, {200, 0}, 4);
    // A quadratic curve has its middle at a quarter of each end plus half the control point, here
    // 0.25 * 0 + 0.5 * 160 + 0.25 * 0 = 80 in y.
    curved.curveControl = Point{100, 160}; // the bend's middle is at (100, 80)
    EXPECT_TRUE(hits(curved, {100, 80}));
    // Width 4 gives a tolerance of max(2 + 2, 4) = 4, so 3.9 off the bend hits and 6 off misses.
    EXPECT_TRUE(hits(curved, {100, 83.9}));
    EXPECT_FALSE(hits(curved, {100, 86}));
    EXPECT_FALSE(hits(curved, {100, 0})); // the straight line between the ends is not the arrow
    EXPECT_TRUE(hits(spanning(Kind::arrow, {0, 0}, {200, 0}, 4), {100, 3.9}));
    // An arrow without points has to answer false instead of reading an end that is not there.
    EXPECT_FALSE(hits(bare(Kind::arrow), {0, 0}));
}

TEST_F(EditorHitTest, AStepBadgeIncludesItsRadius)
{
    // The badge is centred on the second point, (100, 100); the first one plays no part in these
    // probes. Its limit is inclusive, unlike the strict one for lines, so 15 away still hits and
    // 15.01 does not.
    Annotation badge = spanning(Kind::step, {0, 0}, {100, 100}, 4);
    EXPECT_TRUE(hits(badge, {115, 100})); // 2.4 * 4 + 3.4 + 2 = 15, included
    EXPECT_FALSE(hits(badge, {115.01, 100}));
    EXPECT_FALSE(hits(bare(Kind::step), {0, 0}));
}

TEST_F(EditorHitTest, PenStrokesNeedTwoPoints)
{
    Annotation pen = spanning(Kind::pen, {0, 0}, {50, 0});
    // The stroke runs right and then up in y, an open corner. (53, 25) is 3 from the second
    // segment. (25, 25) lies on the diagonal that would join the last point to the first, so its
    // miss also shows that the stroke is not closed.
    pen.points.append({50, 50});
    EXPECT_TRUE(hits(pen, {53, 25}));
    EXPECT_FALSE(hits(pen, {25, 25}));
    // A single point makes no segment, so even a probe exactly on it misses.
    pen.points = {{10, 10}};
    EXPECT_FALSE(hits(pen, {10, 10}));
}

TEST_F(EditorHitTest, ASnappedHighlightIsHitOnlyInsideItsRectangles)
{
    Annotation highlight = spanning(Kind::highlighter, {0, 0}, {80, 0}, 20);
    // The rectangles are x, y, width and height: the first covers x 10 to 60 and y 10 to 22, the
    // second x 10 to 30 and y 30 to 42. (35, 23) is just 1 past the first, yet it misses at fit
    // scale 0, where the tolerance for a line is huge.
    highlight.snappedRects = {{10, 10, 50, 12}, {10, 30, 20, 12}};
    EXPECT_TRUE(hits(highlight, {35, 15}));
    EXPECT_TRUE(hits(highlight, {15, 35}));
    EXPECT_FALSE(hits(highlight, {35, 23}, 0)); // however large the tolerance
    EXPECT_FALSE(hits(highlight, {40, 0}));     // its freehand points no longer count
}

TEST_F(EditorHitTest, ABubbleIsHitOnItsTail)
{
    const Annotation bubble = text(Annotation::TextStyle::bubble);
    const Rect box = bubble.textRect();
    // Three quarters of the font size beyond the box, on its minY side. The plain text misses at
    // this same point, which proves that the hit on the bubble comes from the tail and not from a
    // tolerance around the box.
    const Point onTail{box.midX(), box.minY() - 0.75 * bubble.fontSize};
    EXPECT_TRUE(hits(bubble, {box.midX(), box.midY()}));
    EXPECT_TRUE(hits(bubble, onTail));
    EXPECT_FALSE(hits(text(Annotation::TextStyle::plain), onTail));
    EXPECT_TRUE(hits(text(Annotation::TextStyle::plain), {box.midX(), box.midY()}));
}

TEST_F(EditorHitTest, ARulerIsHitOnItsLabelAwayFromItsLine)
{
    Annotation ruler = spanning(Kind::measure, {100, 100}, {300, 100});
    ruler.text = QStringLiteral("200px");
    const auto badge = AnnotationDrawing::measureBadgeRect(ruler, 1, {0, 0, 400, 300});
    ASSERT_TRUE(badge);
    // Guards the probes below: the label has to reach past y = 110 for (200, 109) to be on it. At
    // x = 120 the same height is beside the label and 9 from the line, so it misses, while 3 from
    // the line hits.
    ASSERT_GT(badge->maxY(), 110);
    EXPECT_TRUE(hits(ruler, {200, 109}));
    EXPECT_FALSE(hits(ruler, {120, 109}));
    EXPECT_TRUE(hits(ruler, {120, 103}));
}

TEST_F(EditorHitTest, TheTopmostAnnotationWins)
{
    const Annotation below = filled(Kind::rectangle, {0, 0}, {100, 100});
    const Annotation above = filled(Kind::rectangle, {50, 50}, {150, 150});
    // Later entries lie on top. (75, 75) is inside both squares and goes to the second one; (25,
    // 25) is inside the first alone.
    model->setAnnotations({below, above});
    EXPECT_EQ(model->hitTest({75, 75}), above.id);
    EXPECT_EQ(model->hitTest({25, 25}), below.id);
    EXPECT_EQ(model->hitTest({300, 300}), std::nullopt);
}

TEST_F(EditorHitTest, TheSelectionAndItsViews)
{
    const Annotation a = spanning(Kind::arrow, {0, 0}, {10, 10});
    const Annotation b = spanning(Kind::arrow, {20, 0}, {30, 10});
    const Annotation c = filled(Kind::rectangle, {100, 100}, {150, 120});
    model->setAnnotations({a, b, c});
    QSignalSpy announced(model.get(), &EditorViewModel::selectedIDsChanged);

    EXPECT_EQ(model->selectionKind(), std::nullopt);
    EXPECT_EQ(model->selectionFrame(), std::nullopt);

    // Two selected annotations have no single selectedID, but they do share a kind. Once the kinds
    // differ, as with the arrow and the rectangle below, selectionKind() is empty too.
    model->setSelectedIDs({a.id, b.id});
    EXPECT_EQ(model->selectedID(), std::nullopt);
    EXPECT_EQ(model->selectedAnnotation(), std::nullopt);
    EXPECT_EQ(model->selectionKind(), Kind::arrow);
    model->setSelectedIDs({a.id, c.id});
    EXPECT_EQ(model->selectionKind(), std::nullopt);
    // The union runs from the arrow's start less 2, at (-2, -2), to the rectangle's far corner at
    // (150, 120), which makes it 152 wide and 122 high.
    EXPECT_EQ(model->selectionFrame(), Rect(-2, -2, 152, 122)); // the arrow's margin, the filled box as drawn

    model->setSelectedID(c.id);
    EXPECT_EQ(model->selectedID(), c.id);
    ASSERT_TRUE(model->selectedAnnotation());
    EXPECT_EQ(model->selectedAnnotation()->id, c.id);

    // A selected id whose annotation has gone is passed over.
    model->setSelectedIDs({c.id, QUuid::createUuid()});
    EXPECT_EQ(model->selectionFrame(), Rect(100, 100, 50, 20));
    EXPECT_EQ(model->selectionKind(), Kind::rectangle);

    // Drops the signals of the selections above, so the count covers just the two calls that
    // follow. The first empties the selection and the second finds it empty already.
    announced.clear();
    model->setSelectedID(std::nullopt);
    model->setSelectedID(std::nullopt);
    EXPECT_TRUE(model->selectedIDs().isEmpty());
    EXPECT_EQ(announced.size(), 2); // announced even when nothing changed
}

TEST_F(EditorHitTest, AMarqueeCatchesWhatItsBoundsMeet)
{
    const Annotation a = spanning(Kind::arrow, {0, 0}, {10, 10});
    const Annotation far = spanning(Kind::line, {200, 200}, {250, 250});
    model->setAnnotations({a, far});
    EXPECT_TRUE(model->ids({100, 100, 20, 20}).isEmpty());
    // The arrow ends at 10 and its bounds at 12, so a marquee that starts at 11 still overlaps
    // them.
    EXPECT_EQ(model->ids({11, 11, 5, 5}), QSet<QUuid>{a.id}); // within the arrow's 2-point margin
    EXPECT_EQ(model->ids({0, 0, 300, 300}), (QSet<QUuid>{a.id, far.id}));
}
