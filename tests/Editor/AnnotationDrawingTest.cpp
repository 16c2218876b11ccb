/*
 * Paints short lists of annotations into a 200 by 200 image and checks sampled pixels, ink bounds
 * or brightness extremes against worked-out colours. Small builders fill in an Annotation, the
 * shared render helper turns a list into an image, and pixelAt reads it back in y-up coordinates,
 * whereas direct calls to pixelColor use the image's own top-down rows. Comparisons carry a
 * tolerance per channel, wider where a sample falls on an antialiased edge. A test font is
 * installed before the first test, because text boxes depend on its metrics.
 */
#include "Editor/AnnotationDrawing.h"

#include "EditorTestSupport.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

using EditorTestSupport::pixelAt;
using EditorTestSupport::render;
using Platform::Point;
using Platform::Rect;

namespace {

// At scale 1 one drawing unit is one pixel, so the coordinates in the tests can be read directly
// as positions in this square.
const QSize kSize(200, 200);
const QColor kWhite(Qt::white);

// Fields not set here keep the defaults of Annotation, and several tests lean on them, for example
// on the dim level of a spotlight.
Annotation make(Annotation::Kind kind, QList<Point> points, QString hex = QStringLiteral("#0000FF"), double lineWidth = 4)
{
    Annotation a;
    a.kind = kind;
    a.points = std::move(points);
    a.colorHex = std::move(hex);
    a.lineWidth = lineWidth;
    return a;
}

Annotation rectangle(Rect r, Annotation::FillStyle fill, QString hex = QStringLiteral("#FF0000"), double lineWidth = 2)
{
    // A box kind stores two opposite corners, not a size: Rect(40, 40, 120, 120) becomes the
    // points (40, 40) and (160, 160).
    Annotation a = make(Annotation::Kind::rectangle, {r.origin, {r.maxX(), r.maxY()}}, std::move(hex), lineWidth);
    a.fillStyle = fill;
    return a;
}

// A free highlighter stroke is three times its line width, so width 4 paints a band 12 units
// across. The point list may be empty when a test sets snapped rectangles afterwards.
Annotation highlighter(QList<Point> points, QString hex = QStringLiteral("#FFDC2C"))
{
    return make(Annotation::Kind::highlighter, std::move(points), std::move(hex), 4);
}

// One point makes a clicked text: its box starts at that point, hangs below it and takes its width
// from the text. The font size stays at the default.
Annotation text(QString body, Point at, Annotation::TextStyle style, QString hex)
{
    Annotation a = make(Annotation::Kind::text, {at}, std::move(hex), 4);
    a.text = std::move(body);
    a.textStyle = style;
    return a;
}

// Compares channel by channel and ignores alpha. With tolerance 3, (128, 128, 128) matches (125,
// 131, 128) but not (124, 128, 128).
bool near(const QColor& a, const QColor& b, int tolerance = 3)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
           && std::abs(a.blue() - b.blue()) <= tolerance;
}

::testing::AssertionResult colorIs(const QColor& actual, const QColor& expected, int tolerance = 3)
{
    if (near(actual, expected, tolerance))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << actual.name().toStdString() << ", expected " << expected.name().toStdString();
}

// The ink of an image rendered on white, in y-up coordinates.
QRectF inkBounds(const QImage& image)
{
    // The extremes start inverted, so the first ink pixel sets all four, and a maxX still at -1
    // means that no ink was found.
    int minX = image.width(), minY = image.height(), maxX = -1, maxY = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // The tolerance of 8 keeps the faintest antialiased fringe from widening the bounds.
            if (!near(image.pixelColor(x, y), kWhite, 8)) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
        }
    }
    if (maxX < 0)
        return {};
    // Rows are flipped here: in an image 200 high, ink in rows 10 to 19 gives y = 200 - 1 - 19 =
    // 180 and height 10. As a result top() of the returned rectangle is the lower edge of the ink
    // in y-up terms.
    return QRectF(minX, image.height() - 1 - maxY, maxX - minX + 1, maxY - minY + 1);
}

class AnnotationDrawingTest : public testing::Test {
protected:
    // Runs once for the suite, before any text is measured or painted.
    static void SetUpTestSuite() { EditorTestSupport::useTestFont(); }
};

} // namespace

TEST_F(AnnotationDrawingTest, StepsLieAboveEverythingAndOthersKeepListOrder)
{
    Annotation step = make(Annotation::Kind::step, {{100, 100}}, QStringLiteral("#0000FF"));
    step.stepNumber = 3;
    const Annotation red = rectangle(Rect(40, 40, 120, 120), Annotation::FillStyle::filled);
    const Annotation green = rectangle(Rect(120, 40, 60, 60), Annotation::FillStyle::filled, QStringLiteral("#00FF00"));
    // The step comes first in the list, so plain list order would bury it under the red square,
    // which covers 40 to 160 on both axes.
    const QImage image = render({step, red, green}, kSize);
    // Badge radius 13.0: a point inside the disc, clear of the white label and ring.
    EXPECT_TRUE(colorIs(pixelAt(image, 109, 100), QColor(0, 0, 255)));
    EXPECT_TRUE(colorIs(pixelAt(image, 60, 60), QColor(255, 0, 0)));
    EXPECT_TRUE(colorIs(pixelAt(image, 140, 60), QColor(0, 255, 0))); // later rectangle on top
    // The sample is 12.5 from the centre, on a ring about 1.6 wide that is centred on radius 13.
    // So thin a ring blends with its neighbours, hence the tolerance of 60.
    EXPECT_TRUE(colorIs(pixelAt(image, 100, 112.5), kWhite, 60));     // the white ring
}

TEST_F(AnnotationDrawingTest, SpotlightShadeHasHolesAndUsesTheLastDimLevel)
{
    Annotation first = make(Annotation::Kind::spotlight, {{20, 20}, {80, 80}});
    // White dimmed by 0.9 would come out near 26, and by 0.5 near 128, so one sample outside the
    // boxes tells which level won. Two shades laid over each other would be darker than either.
    first.dimLevel = 0.9;
    Annotation second = make(Annotation::Kind::spotlight, {{60, 60}, {120, 120}});
    second.dimLevel = 0.5;
    const QImage image = render({first, second}, kSize);
    const QColor half(128, 128, 128);
    EXPECT_TRUE(colorIs(pixelAt(image, 180, 180), half, 2));   // outside: last level, 0.5
    EXPECT_TRUE(colorIs(pixelAt(image, 40, 40), kWhite));      // hole
    EXPECT_TRUE(colorIs(pixelAt(image, 100, 100), kWhite));    // hole
    // The point is in both boxes, 20 to 80 and 60 to 120. Together with the area around them that
    // makes three nested outlines, an odd number, which the even-odd rule fills.
    EXPECT_TRUE(colorIs(pixelAt(image, 70, 70), half, 2));     // both boxes: even-odd shades it again

    // A list without a spotlight must not be shaded at all.
    EXPECT_TRUE(colorIs(pixelAt(render({make(Annotation::Kind::rectangle, {{0, 0}, {1, 1}})}, kSize), 180, 180), kWhite));
    // No dimLevel is set here, so the half grey expected below also depends on the default level
    // being 0.5.
    const QImage tiny = render({make(Annotation::Kind::spotlight, {{50, 50}, {51, 51}})}, kSize);
    EXPECT_TRUE(colorIs(pixelAt(tiny, 50, 50), half, 2));      // a 1-unit box makes no hole
}

TEST_F(AnnotationDrawingTest, CrossingHighlightsOfOneColourAreNotDarkerWhereTheyCross)
{
    const Annotation across = highlighter({{20, 100}, {180, 100}});
    const Annotation down = highlighter({{100, 20}, {100, 180}});
    Annotation snapped = highlighter({});
    // Covers x 40 to 80 and y 30 to 50. The vertical stroke at x 60 spans x 54 to 66, so (60, 40)
    // lies in both shapes and (50, 40) in the rectangle alone.
    snapped.snappedRects = {Rect(40, 30, 40, 20)};
    const Annotation overSnapped = highlighter({{60, 10}, {60, 70}});
    const QImage same = render({across, down, snapped, overSnapped}, kSize);
    // At x 50 the horizontal stroke is alone, which makes this the reference for one layer of
    // highlight.
    const QColor single = pixelAt(same, 50, 100);
    // Without this check the comparisons below would also pass if no highlight were painted and
    // all samples were white.
    EXPECT_FALSE(near(single, kWhite));
    EXPECT_TRUE(colorIs(pixelAt(same, 100, 100), single, 1));
    EXPECT_TRUE(colorIs(pixelAt(same, 60, 40), single, 1));    // a stroke over a snapped line
    EXPECT_TRUE(colorIs(pixelAt(same, 50, 40), single, 1));

    const QImage mixed = render({across, highlighter({{100, 20}, {100, 180}}, QStringLiteral("#00C8FF"))}, kSize);
    const QColor crossing = pixelAt(mixed, 100, 100);
    // Highlights of different colours stay separate layers, so the crossing has to be clearly
    // darker; the margin of 20 keeps rounding from satisfying the check.
    EXPECT_LT(crossing.lightness(), pixelAt(mixed, 50, 100).lightness() - 20); // different colours multiply
}

TEST_F(AnnotationDrawingTest, AStrokeJoiningTwoSeparateHighlightsIsPaintedOnceWithThem)
{
    // The first two lie apart; the third crosses both, so all three form one region.
    const Annotation left = highlighter({{40, 20}, {40, 180}});
    const Annotation right = highlighter({{160, 20}, {160, 180}});
    const Annotation bridge = highlighter({{20, 100}, {180, 100}});
    // This stroke of another colour stands between the yellow ones in the list, so grouping by
    // colour has to look past it. It ends at y 60, well short of the bridge at y 100, and cannot
    // tint the sampled pixels.
    Annotation elsewhere = highlighter({{100, 20}, {100, 60}});
    elsewhere.colorHex = QStringLiteral("#00C8FF");
    const QImage image = render({left, right, elsewhere, bridge}, kSize);
    const QColor single = pixelAt(image, 40, 150);
    // Merging the bridge with just one of the two lines would leave a double layer, and so a
    // darker pixel, at one of these crossings.
    EXPECT_TRUE(colorIs(pixelAt(image, 40, 100), single, 1));
    EXPECT_TRUE(colorIs(pixelAt(image, 160, 100), single, 1));
    EXPECT_TRUE(colorIs(pixelAt(image, 100, 100), single, 1));
}

TEST_F(AnnotationDrawingTest, HatchSpacingFollowsStrokeWidth)
{
    // Count hatch lines crossing a scan line well inside the shape.
    const auto hatchLines = [](double lineWidth) {
        const QImage image = render({rectangle(Rect(20, 20, 160, 160), Annotation::FillStyle::hatched, QStringLiteral("#0000FF"), lineWidth)}, kSize);
        int lines = 0;
        bool inLine = false;
        // The scan covers 120 pixels and stays 20 clear of the outline on both sides, so the
        // outline is not counted as a hatch line.
        for (int x = 40; x < 160; ++x) {
            // White has red 255 and the blue ink has red 0; a limit of 200 also accepts lines
            // softened by antialiasing.
            const bool ink = pixelAt(image, x, 100).red() < 200;
            // Adds one at a change from white to ink, so a line several pixels wide counts once.
            lines += ink && !inLine;
            inLine = ink;
        }
        return lines;
    };
    // At width 2 the stroke term would be 2.5 * 2 = 5, so the spacing stays at 6 and 20 lines are
    // expected. At width 4 the stroke term is 10, which gives 12. A line may be gained or lost at
    // the ends of the scan, hence the tolerance of 1.
    EXPECT_NEAR(hatchLines(2), 120 / 6, 1);  // spacing 6 (6 * s)
    EXPECT_NEAR(hatchLines(4), 120 / 10, 1); // spacing 10 (2.5 * w)

    const QImage image = render({rectangle(Rect(20, 20, 160, 160), Annotation::FillStyle::hatched, QStringLiteral("#0000FF"), 2)}, kSize);
    EXPECT_TRUE(colorIs(pixelAt(image, 10, 100), kWhite));           // nothing outside the shape
    EXPECT_TRUE(colorIs(pixelAt(image, 20, 100), QColor(0, 0, 255), 40)); // the outline
}

TEST_F(AnnotationDrawingTest, FillStylesOfShapes)
{
    const Rect box(40, 40, 120, 120);
    // Red at a quarter alpha over white leaves green and blue at 255 * 0.75, about 191.
    const QImage translucent = render({rectangle(box, Annotation::FillStyle::translucent)}, kSize);
    EXPECT_TRUE(colorIs(pixelAt(translucent, 100, 100), QColor(255, 191, 191), 2)); // quarter-alpha fill
    EXPECT_TRUE(colorIs(pixelAt(translucent, 40, 100), QColor(255, 0, 0), 40));     // full-colour outline

    const QImage filled = render({rectangle(box, Annotation::FillStyle::filled)}, kSize);
    EXPECT_TRUE(colorIs(pixelAt(filled, 100, 100), QColor(255, 0, 0)));
    // An outline 2 wide and centred on the edge at x 40 would colour x 39 to 41, so white here
    // shows that a filled box gets none.
    EXPECT_TRUE(colorIs(pixelAt(filled, 39, 100), kWhite, 10)); // no outline beyond the box

    const QImage outline = render({rectangle(box, Annotation::FillStyle::outline)}, kSize);
    EXPECT_TRUE(colorIs(pixelAt(outline, 100, 100), kWhite));
}

TEST_F(AnnotationDrawingTest, ChipTextTakesTheContrastColour)
{
    const auto extremes = [](const QString& hex) {
        const Annotation a = text(QStringLiteral("WWWW"), {20, 150}, Annotation::TextStyle::background, hex);
        const QImage image = render({a}, kSize);
        // The padding is 0.35 of the font size, 7 units at 20. Trimming it keeps the scan off the
        // edge of the chip, where the white page would count as the lightest pixel.
        const QRectF chip = a.textRect().insetBy(0.35 * 20, 0.35 * 20).toQRectF();
        int darkest = 255, lightest = 0;
        // The rectangle keeps its y-up numbers, so top() is the smaller y and the loop climbs,
        // which matches what pixelAt expects.
        for (int y = int(chip.top()); y < int(chip.bottom()); ++y) {
            for (int x = int(chip.left()); x < int(chip.right()); ++x) {
                darkest = std::min(darkest, pixelAt(image, x, y).lightness());
                lightest = std::max(lightest, pixelAt(image, x, y).lightness());
            }
        }
        return std::pair{darkest, lightest};
    };
    // Both chip colours have an HSL lightness near 150, far from black and from white, so the
    // extremes reveal which text colour was painted.
    const auto [yellowDark, yellowLight] = extremes(QStringLiteral("#FFDC2C"));
    EXPECT_LE(yellowDark, 30);    // near-black text on the yellow chip
    EXPECT_LT(yellowLight, 250);  // and nothing white
    const auto [redDark, redLight] = extremes(QStringLiteral("#FF3B30"));
    EXPECT_GE(redLight, 245);     // white text on the red chip
    // Nothing darker than 100 on a chip of about 150 rules out dark text or a dark fringe.
    EXPECT_GT(redDark, 100);
}

TEST_F(AnnotationDrawingTest, TextInkStaysInsideItsBoxAtEveryScale)
{
    const Annotation a = text(QStringLiteral("Quick brown fox jumps over lazy dogs"), {10, 190}, Annotation::TextStyle::plain,
                              QStringLiteral("#000000"));
    for (double scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        // The three empty arguments are the base, blurred and pixelated images. The scale
        // multiplies the drawing, while textRect stays in unscaled units and has to be multiplied
        // below.
        const QImage image = render({a}, kSize * scale, {}, {}, {}, scale);
        const QRectF ink = inkBounds(image);
        const QRectF box = a.textRect().toQRectF();
        const QRectF scaled(box.topLeft() * scale, box.size() * scale);
        ASSERT_FALSE(ink.isEmpty());
        // One pixel of slack on each side allows for antialiasing.
        EXPECT_TRUE(scaled.adjusted(-1, -1, 1, 1).contains(ink)) << ink.width() << " in " << scaled.width();
        // The lines fill the box: the widest reaches within the padding and a little of its right edge.
        EXPECT_GT(ink.right(), scaled.right() - (7 + 12) * scale);
        // Since y points up, top() is the lower edge: the last line must come within 10 units of
        // the bottom of the box, 7 of which are padding.
        EXPECT_LT(ink.top(), scaled.top() + 10 * scale);
    }
}

TEST_F(AnnotationDrawingTest, EmptyTextDrawsNothingAndTheEditedTextIsLeftOut)
{
    // The bubble style is the strictest case, as its chip, tail and shadow must vanish along with
    // the letters. An empty text still has a box of its own, so the emptiness does not follow from
    // the geometry.
    const Annotation empty = text(QString(), {20, 150}, Annotation::TextStyle::bubble, QStringLiteral("#FF3B30"));
    EXPECT_TRUE(inkBounds(render({empty}, kSize)).isEmpty());

    const Annotation first = text(QStringLiteral("One"), {20, 180}, Annotation::TextStyle::plain, QStringLiteral("#000000"));
    const Annotation second = text(QStringLiteral("Two"), {20, 80}, Annotation::TextStyle::plain, QStringLiteral("#000000"));
    QImage image(kSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        // The inner scope ends the painter before the image is read.
        QPainter painter(&image);
        // The flip must come before drawAll, which takes y-up coordinates; otherwise the text
        // would land at the mirrored height and outside the box checked below.
        AnnotationDrawing::flipToDrawingSpace(painter, kSize.height());
        // The last argument is the id of the text being edited. The view leaves that one out of
        // the painting.
        AnnotationDrawing::drawAll(painter, {first, second}, 1, {}, {}, Rect(0, 0, 200, 200), std::nullopt, first.id);
    }
    const QRectF ink = inkBounds(image);
    // The first text hangs from y 180 and the second from y 80, so any ink of the first would
    // break out of this box.
    EXPECT_TRUE(second.textRect().toQRectF().adjusted(-1, -1, 1, 1).contains(ink));
    EXPECT_FALSE(ink.isEmpty());
}

TEST_F(AnnotationDrawingTest, BubbleHasATailAndAShadowBelow)
{
    Annotation a = text(QStringLiteral("Hi"), {60, 150}, Annotation::TextStyle::bubble, QStringLiteral("#FF3B30"));
    const QImage image = render({a}, kSize);
    const Rect chip = a.textRect();
    const Point tip = a.bubbleTailTip();
    // The tail runs down from the chip, so 4 units above the tip is inside its head.
    EXPECT_TRUE(colorIs(pixelAt(image, tip.x, tip.y + 4), QColor(0xFF, 0x3B, 0x30), 30)); // the tail's head
    // The shadow falls just below the chip, away from the tail.
    const QColor shadow = pixelAt(image, chip.minX() + 12, chip.minY() - 2);
    // The two limits ask for a visible but soft shadow: darker than the page, and far lighter than
    // solid ink.
    EXPECT_LT(shadow.lightness(), 250);
    EXPECT_GT(shadow.lightness(), 150);
    // A shadow offset taken with the wrong sign in the flipped coordinates would show up here.
    EXPECT_TRUE(colorIs(pixelAt(image, chip.minX() + 12, chip.maxY() + 6), kWhite, 3)); // nothing above

    // At twice the scale the shadow is twice as far and as soft, so it reads the same.
    const QImage doubled = render({a}, kSize * 2, {}, {}, {}, 2);
    // Both the offset and the blur have to follow the scale. If the offset stayed fixed, the
    // sample, now 4 pixels below the chip, would meet a different part of the shadow.
    EXPECT_NEAR(pixelAt(doubled, 2 * (chip.minX() + 12), 2 * (chip.minY() - 2)).lightness(), shadow.lightness(), 12);
}

TEST_F(AnnotationDrawingTest, RotationTurnsBoxKindsOnly)
{
    Annotation bar = rectangle(Rect(60, 95, 80, 10), Annotation::FillStyle::filled);
    // A quarter turn about the centre (100, 100) moves the bar from x 60 to 140, y 95 to 105 to x
    // 95 to 105, y 60 to 140.
    bar.rotation = M_PI / 2;
    const QImage turned = render({bar}, kSize);
    EXPECT_TRUE(colorIs(pixelAt(turned, 100, 130), QColor(255, 0, 0)));
    EXPECT_TRUE(colorIs(pixelAt(turned, 130, 100), kWhite));

    Annotation line = make(Annotation::Kind::line, {{60, 100}, {140, 100}}, QStringLiteral("#FF0000"), 6);
    // The field can be set on any kind, but drawing must ignore it for a line, which stays
    // horizontal.
    line.rotation = M_PI / 2;
    const QImage straight = render({line}, kSize);
    EXPECT_TRUE(colorIs(pixelAt(straight, 130, 100), QColor(255, 0, 0)));
    EXPECT_TRUE(colorIs(pixelAt(straight, 100, 130), kWhite));
}

TEST_F(AnnotationDrawingTest, LinesDotsAndRulers)
{
    // A line of no length still leaves a dot. At width 10 its radius is 5, so the sample 8 units
    // above the centre is clear of it.
    const QImage dot = render({make(Annotation::Kind::line, {{100, 100}, {100, 100}}, QStringLiteral("#FF0000"), 10)}, kSize);
    EXPECT_TRUE(colorIs(pixelAt(dot, 100, 100), QColor(255, 0, 0)));
    EXPECT_TRUE(colorIs(pixelAt(dot, 100, 108), kWhite));

    // Unlike a line, a ruler this short draws nothing at all, not even its ticks.
    const QImage none = render({make(Annotation::Kind::measure, {{100, 100}, {100.005, 100}}, QStringLiteral("#FF0000"), 10)}, kSize);
    EXPECT_TRUE(inkBounds(none).isEmpty());

    Annotation ruler = make(Annotation::Kind::measure, {{20, 100}, {180, 100}}, QStringLiteral("#0000FF"), 2);
    const QImage bare = render({ruler}, kSize);
    EXPECT_TRUE(colorIs(pixelAt(bare, 100, 100), QColor(0, 0, 255), 40));
    // The line itself is 2 wide and ends at y 101, so ink at y 103 belongs to the tick across its
    // end.
    EXPECT_TRUE(colorIs(pixelAt(bare, 20, 103), QColor(0, 0, 255), 60)); // tick
    EXPECT_TRUE(colorIs(pixelAt(bare, 100, 106), kWhite));               // no badge without a label

    ruler.text = QStringLiteral("160px");
    ruler.fontSize = 12;
    const QImage labelled = render({ruler}, kSize);
    // The badge has to be measured with the same scale and bounds as the rendering for its
    // position to match the painted one.
    const auto badge = AnnotationDrawing::measureBadgeRect(ruler, 1, Rect(0, 0, 200, 200));
    ASSERT_TRUE(badge);
    EXPECT_TRUE(colorIs(pixelAt(labelled, badge->minX() + 2, badge->midY()), QColor(0, 0, 255), 10)); // badge fill
}

TEST_F(AnnotationDrawingTest, RulerBadgePlacement)
{
    const Rect full(0, 0, 400, 300);
    // The result is dereferenced unchecked, which holds because the rulers here have a label and a
    // length.
    const auto badgeFor = [&](Point a, Point b, double scale = 1) {
        Annotation ruler = make(Annotation::Kind::measure, {a, b});
        ruler.text = QStringLiteral("123px");
        ruler.fontSize = 12;
        return *AnnotationDrawing::measureBadgeRect(ruler, scale, full);
    };
    // A ruler 300 long has room for the badge, which is centred on the line itself.
    const Rect onLine = badgeFor({50, 100}, {350, 100});
    EXPECT_DOUBLE_EQ(onLine.midX(), 200);
    EXPECT_DOUBLE_EQ(onLine.midY(), 100);
    const double bh = onLine.height();
    const double bw = onLine.width();

    // A ruler 20 long is too short for it, so the badge moves aside: a gap of 8 from the line,
    // then half its own height to its middle.
    const Rect above = badgeFor({190, 100}, {210, 100});
    EXPECT_DOUBLE_EQ(above.midX(), 200);
    EXPECT_DOUBLE_EQ(above.midY(), 100 + 8 + bh / 2);

    // Swapping the end points reverses the direction of the ruler but must not change the side.
    const Rect reversed = badgeFor({210, 100}, {190, 100}); // still above
    EXPECT_DOUBLE_EQ(reversed.midY(), above.midY());

    // Placed above, the badge would start at 295 + 8 = 303, past the image height of 300.
    const Rect below = badgeFor({190, 295}, {210, 295}); // above would leave the image
    EXPECT_DOUBLE_EQ(below.midY(), 295 - 8 - bh / 2);

    const Rect right = badgeFor({100, 140}, {100, 160}); // mostly vertical: to the right
    EXPECT_DOUBLE_EQ(right.midX(), 100 + 8 + bw / 2);
    EXPECT_DOUBLE_EQ(right.midY(), 150);

    // Centred on x 2, the badge would stick out on the left, so it is shifted until its edge is
    // exactly at 0.
    const Rect pushed = badgeFor({0, 10}, {4, 10}); // near the corner: kept inside
    EXPECT_DOUBLE_EQ(pushed.minX(), 0);
    EXPECT_GE(pushed.minY(), 0);

    // The check asks for more than 1.5 times the width, not exactly double, since measured text
    // need not scale exactly.
    const Rect doubled = badgeFor({50, 100}, {350, 100}, 2); // scale grows the badge
    EXPECT_GT(doubled.width(), bw * 1.5);
}

TEST_F(AnnotationDrawingTest, BlurAndPixelateShowTheirCachesOnlyInsideTheRegion)
{
    QImage base(kSize, QImage::Format_ARGB32_Premultiplied);
    base.fill(Qt::white);
    QImage blurred(kSize, QImage::Format_ARGB32_Premultiplied);
    // The caches are plain green and plain magenta, unlike the white base, so the colour of a
    // pixel tells which image it came from.
    blurred.fill(QColor(0, 255, 0));
    QImage pixelated(kSize, QImage::Format_ARGB32_Premultiplied);
    pixelated.fill(QColor(255, 0, 255));
    const Annotation blur = make(Annotation::Kind::blur, {{20, 20}, {60, 60}});
    const Annotation pixelate = make(Annotation::Kind::pixelate, {{120, 120}, {160, 160}});

    const QImage image = render({blur, pixelate}, kSize, base, blurred, pixelated);
    EXPECT_TRUE(colorIs(pixelAt(image, 40, 40), QColor(0, 255, 0)));
    EXPECT_TRUE(colorIs(pixelAt(image, 140, 140), QColor(255, 0, 255)));
    EXPECT_TRUE(colorIs(pixelAt(image, 100, 100), kWhite));

    // Without a cache the region just shows the base; drawing does not compute a blur itself.
    const QImage uncached = render({blur, pixelate}, kSize, base);
    EXPECT_TRUE(colorIs(pixelAt(uncached, 40, 40), kWhite));
}

TEST_F(AnnotationDrawingTest, ImagesAndCachesAreDrawnUpright)
{
    QImage picture(10, 10, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::blue);
    // QImage rows run from the top down, so y 0 to 5 is the upper half. The temporary painter ends
    // with this statement, before the image is used.
    QPainter(&picture).fillRect(0, 0, 10, 5, Qt::red); // red top half
    Annotation sticker = make(Annotation::Kind::image, {{50, 50}, {150, 150}});
    sticker.image = picture;
    const QImage image = render({sticker}, kSize);
    // The 10 rows are stretched over 100 units, so red has to fill y 100 to 150 and blue y 50 to
    // 100.
    EXPECT_TRUE(colorIs(pixelAt(image, 100, 140), QColor(255, 0, 0), 10)); // top (high y) is red
    EXPECT_TRUE(colorIs(pixelAt(image, 100, 60), QColor(0, 0, 255), 10));

    // The blurred cache is in image pixels, top row first.
    const Annotation blur = make(Annotation::Kind::blur, {{0, 0}, {200, 200}});
    // Scaled to the full image, the red half fills rows 0 to 99, which is y 100 to 200 in drawing
    // coordinates.
    const QImage cached = render({blur}, kSize, {}, picture.scaled(kSize));
    EXPECT_TRUE(colorIs(pixelAt(cached, 100, 190), QColor(255, 0, 0), 10));
}

TEST_F(AnnotationDrawingTest, StrokeTextGetsAContrastingHalo)
{
    // Returns the darkest and the lightest value, and the two checks below read one each.
    const auto darkest = [](const QString& hex) {
        const Annotation a = text(QStringLiteral("WWW"), {20, 150}, Annotation::TextStyle::stroke, hex);
        QImage base(kSize, QImage::Format_ARGB32_Premultiplied);
        // On mid grey both a near-black and a white halo stand out; on the usual white page the
        // white one would be invisible.
        base.fill(QColor(128, 128, 128));
        const QImage image = render({a}, kSize, base);
        int dark = 255, light = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                dark = std::min(dark, image.pixelColor(x, y).lightness());
                light = std::max(light, image.pixelColor(x, y).lightness());
            }
        }
        return std::pair{dark, light};
    };
    // The yellow text has lightness near 150 and the base 128, so a value of 30 or less can come
    // from the halo alone. Likewise #202080 is at 80, so white must be halo.
    EXPECT_LE(darkest(QStringLiteral("#FFDC2C")).first, 30);   // near-black halo round yellow text
    EXPECT_GE(darkest(QStringLiteral("#202080")).second, 245); // white halo round dark text
}
