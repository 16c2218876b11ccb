/*
 * Checks the measurements that annotations derive from their own fields: text boxes and wrapping,
 * bubble tails, bounding boxes, scaling and luminance. Nearly all text expectations come from the
 * font size, 20 unless stated, plus a padding of 0.35 of it on each side. Line heights are taken
 * from the test font through textRect itself, so the tests don't hard-code them. The last test
 * compares the measured boxes with the lines laid out by the drawing code.
 */
#include "Editor/Annotation.h"
#include "Editor/AnnotationDrawing.h"

#include "EditorTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using Platform::Point;
using Platform::Rect;

namespace {

class AnnotationGeometry : public testing::Test {
protected:
    static void SetUpTestSuite() { EditorTestSupport::useTestFont(); }

    // One point stands for a clicked text, whose width follows its content; two points stand for a
    // dragged box.
    static Annotation text(QString body, QList<Point> points, double fontSize = 20)
    {
        Annotation a;
        a.kind = Annotation::Kind::text;
        a.text = std::move(body);
        a.points = std::move(points);
        a.fontSize = fontSize;
        return a;
    }

    // The height of a one-line box less the padding above and below, 0.35 + 0.35 = 0.7 of the font
    // size. At size 20 that padding is the 14 seen throughout the tests.
    static double lineHeight(double fontSize) { return text(QStringLiteral("x"), {{0, 0}}, fontSize).textRect().height() - 0.7 * fontSize; }
};

const QString kLong = QStringLiteral("The quick brown fox jumps over the lazy dog and keeps running far away");

} // namespace

TEST_F(AnnotationGeometry, ClickedEmptyTextIsFourFontSizesWideAndHangsBelowThePoint)
{
    const Rect r = text(QString(), {{50, 300}}).textRect();
    // Four font sizes and the padding: 4 * 20 + 14 = 94.
    EXPECT_DOUBLE_EQ(r.width(), 94);
    EXPECT_DOUBLE_EQ(r.maxY(), 300);
    EXPECT_DOUBLE_EQ(r.minX(), 50);
    EXPECT_DOUBLE_EQ(r.height(), lineHeight(20) + 14);
    EXPECT_GE(lineHeight(20), 20);
    // Line height is a whole number, so boxes of several lines add up without fractions.
    EXPECT_EQ(lineHeight(20), std::ceil(lineHeight(20)));
}

TEST_F(AnnotationGeometry, ShortTextKeepsOneLineAndLongerTextIsWider)
{
    const Rect one = text(QStringLiteral("Hi"), {{0, 0}}).textRect();
    const Rect two = text(QStringLiteral("Hi there"), {{0, 0}}).textRect();
    EXPECT_DOUBLE_EQ(one.height(), two.height());
    EXPECT_LT(one.width(), two.width());
    EXPECT_GE(one.width(), 20 + 14); // at least one font size of text
    // The text width without padding is rounded up to a whole unit.
    EXPECT_EQ(two.width() - 14, std::ceil(two.width() - 14));
}

TEST_F(AnnotationGeometry, ClickedTextWrapsBetweenSixAndTenFontSizes)
{
    const double single = lineHeight(20);
    struct Case {
        std::optional<double> cap;
        double wrap;
    };
    // The limit is the cap held between 6 and 10 font sizes, 120 to 200 here, and no cap means
    // 200. So 1000 falls to 200, 150 stays and 50 rises to 120.
    for (const Case& c : {Case{std::nullopt, 200}, Case{1000, 200}, Case{150, 150}, Case{50, 120}}) {
        Annotation a = text(kLong, {{0, 0}});
        a.wrapCap = c.cap;
        const Rect r = a.textRect();
        SCOPED_TRACE(c.wrap);
        EXPECT_LE(r.width(), c.wrap + 14);
        // The lower bound catches text that wraps much earlier than the limit allows.
        EXPECT_GT(r.width(), c.wrap * 0.6 + 14);
        EXPECT_GE(r.height(), 3 * single + 14);
        EXPECT_NEAR(std::fmod(r.height() - 14, single), 0, 1); // whole lines
    }
    Annotation narrow = text(kLong, {{0, 0}});
    narrow.wrapCap = 50;
    Annotation wide = text(kLong, {{0, 0}});
    EXPECT_GT(narrow.textRect().height(), wide.textRect().height());
}

TEST_F(AnnotationGeometry, DraggedBoxKeepsItsWidthAndTopWhileItsHeightFollowsTheText)
{
    // The dragged box is 400 high, but just its width of 300, left edge and top count; the height
    // shrinks to one line.
    const Rect shortText = text(QStringLiteral("Hi"), {{10, 500}, {310, 100}}).textRect();
    EXPECT_DOUBLE_EQ(shortText.width(), 300);
    EXPECT_DOUBLE_EQ(shortText.minX(), 10);
    EXPECT_DOUBLE_EQ(shortText.maxY(), 500);
    EXPECT_DOUBLE_EQ(shortText.height(), lineHeight(20) + 14);

    // The reverse case: a drag of 10 units in height grows downwards from y 500 to hold the text,
    // which has 100 - 14 = 86 units per line.
    const Rect wrapped = text(kLong, {{10, 500}, {110, 490}}).textRect();
    EXPECT_DOUBLE_EQ(wrapped.width(), 100);
    EXPECT_DOUBLE_EQ(wrapped.maxY(), 500);
    EXPECT_GT(wrapped.height(), 4 * lineHeight(20));

    // Narrower than a font size plus padding: the wrap width stays one font size.
    EXPECT_DOUBLE_EQ(text(QStringLiteral("Hello"), {{0, 100}, {5, 0}}).textRect().width(), 5);
}

TEST_F(AnnotationGeometry, ExplicitLineBreaksMakeLines)
{
    const Rect one = text(QStringLiteral("a"), {{0, 0}}).textRect();
    const Rect three = text(QStringLiteral("a\nb\nc"), {{0, 0}}).textRect();
    EXPECT_NEAR(three.height() - 14, 3 * (one.height() - 14), 1);
}

TEST_F(AnnotationGeometry, TextRectIsZeroForOtherKindsAndWithoutPoints)
{
    EXPECT_EQ(text(QStringLiteral("x"), {}).textRect(), Rect::zero());
    Annotation a = text(QStringLiteral("x"), {{1, 1}});
    // The text and the point remain set, so the kind alone decides that there is no text box.
    a.kind = Annotation::Kind::rectangle;
    EXPECT_EQ(a.textRect(), Rect::zero());
}

TEST_F(AnnotationGeometry, BubbleTailTip)
{
    Annotation a = text(QStringLiteral("Hello"), {{100, 200}});
    a.textStyle = Annotation::TextStyle::bubble;
    const Rect t = a.textRect();
    const Point tip = a.bubbleTailTip();
    // Without a stored tail, the tip hangs 30 below the middle of the lower edge.
    EXPECT_DOUBLE_EQ(tip.x, t.midX());
    EXPECT_DOUBLE_EQ(tip.y, t.minY() - 30);

    a.rotation = M_PI / 2; // counter-clockwise: below the centre turns to its right
    const Point turned = a.bubbleTailTip();
    // The distance from the centre to the tip, half the box height plus 30. The quarter turn moves
    // the offset (0, -d) to (d, 0), so the tip lands level with the centre.
    const double below = t.midY() - tip.y;
    EXPECT_NEAR(turned.x, t.midX() + below, 1e-9);
    EXPECT_NEAR(turned.y, t.midY(), 1e-9);

    a.curveControl = Point{5, 6}; // a stored tail is returned unturned
    EXPECT_EQ(a.bubbleTailTip(), (Point{5, 6}));
}

TEST(AnnotationShape, BoundingRectAndMidpoint)
{
    Annotation a;
    a.kind = Annotation::Kind::pen;
    EXPECT_EQ(a.boundingRect(), Rect::zero());
    // A midpoint needs a segment, so an annotation without points yields an empty optional.
    EXPECT_FALSE(a.segmentMidpoint());
    // Only the first and last points count, (10, 50) and (0, 20), which give a box of 10 by 30.
    // The far point between them is ignored even for a pen, so this is not the extent of the ink.
    a.points = {{10, 50}, {500, -300}, {0, 20}};
    EXPECT_EQ(a.boundingRect(), Rect(0, 20, 10, 30));

    Annotation arrow;
    arrow.kind = Annotation::Kind::arrow;
    arrow.points = {{0, 0}, {100, 0}};
    EXPECT_EQ(arrow.segmentMidpoint(), (Point{50, 0}));
    // The midpoint lies on the curve, not at the control point: 0.25 * 0 + 0.5 * 100 + 0.25 * 0 =
    // 50.
    arrow.curveControl = Point{50, 100};
    EXPECT_EQ(arrow.segmentMidpoint(), (Point{50, 50}));
}

TEST(AnnotationShape, RotatableKinds)
{
    // Looping over all kinds makes a newly added one fail here if it becomes rotatable without
    // being listed.
    for (auto kind : allCases<Annotation::Kind>()) {
        Annotation a;
        a.kind = kind;
        const bool expected = kind == Annotation::Kind::rectangle || kind == Annotation::Kind::ellipse
                              || kind == Annotation::Kind::text || kind == Annotation::Kind::image;
        EXPECT_EQ(a.isRotatable(), expected) << rawValue(kind).toStdString();
    }
}

TEST(AnnotationShape, ScaledMultipliesLengthsOnly)
{
    Annotation a;
    a.kind = Annotation::Kind::arrow;
    a.points = {{1, 2}, {3, 4}};
    a.curveControl = Point{5, 6};
    a.snappedRects = {Rect(1, 1, 2, 3)};
    a.lineWidth = 4;
    a.fontSize = 10;
    a.wrapCap = 100;
    a.rotation = 0.3;
    a.dimLevel = 0.4;
    a.stepNumber = 3;
    // Positions, sizes and the wrap cap double, while the angle, dim level and step number stay.
    // The id is kept too, so the scaled copy can still be matched to its source.
    const Annotation b = a.scaled(2);
    EXPECT_EQ(b.id, a.id);
    EXPECT_EQ(b.points, (QList<Point>{{2, 4}, {6, 8}}));
    EXPECT_EQ(b.curveControl, (Point{10, 12}));
    EXPECT_EQ(b.snappedRects, (QList<Rect>{Rect(2, 2, 4, 6)}));
    EXPECT_EQ(b.lineWidth, 8);
    EXPECT_EQ(b.fontSize, 20);
    EXPECT_EQ(b.wrapCap, 200);
    EXPECT_EQ(b.rotation, 0.3);
    EXPECT_EQ(b.dimLevel, 0.4);
    EXPECT_EQ(b.stepNumber, 3);
}

TEST(AnnotationShape, RelativeLuminance)
{
    EXPECT_DOUBLE_EQ(Annotation::relativeLuminance(Qt::black), 0);
    EXPECT_DOUBLE_EQ(Annotation::relativeLuminance(Qt::white), 1);
    // The yellow is far brighter than the red below, which is why the drawing tests expect
    // near-black text on the one and white text on the other.
    EXPECT_NEAR(Annotation::relativeLuminance(QColor(0xFF, 0xDC, 0x2C)), 0.73, 0.01);
    EXPECT_NEAR(Annotation::relativeLuminance(QColor(0xFF, 0x3B, 0x30)), 0.25, 0.01);
}

TEST_F(AnnotationGeometry, DrawnLinesStayInsideTheMeasuredBox)
{
    // The samples cover short text, spaces to break at and one word too long for a narrow box.
    const QString bodies[] = {
        QStringLiteral("value"), QStringLiteral("Label: value"), kLong,
        QStringLiteral("Supercalifragilisticexpialidocious words"), QStringLiteral("a b c d e f g h i j k l m n o p"),
    };
    for (const QString& body : bodies) {
        for (const double fontSize : {11.0, 14.0, 20.0, 33.0}) {
            // The second list is a dragged box 30 wide. At font size 33 the padding takes 23.1 of
            // it and leaves 6.9, less than the smallest wrap width of one font size.
            for (const QList<Point>& points : {QList<Point>{{10, 400}}, QList<Point>{{10, 400}, {40, 300}}}) {
                const Annotation a = text(body, points, fontSize);
                const Rect inner = a.textRect().insetBy(0.35 * fontSize, 0.35 * fontSize);
                const Rect lines = AnnotationDrawing::textLinesRect(a);
                // The height alone is compared, since in such a narrow box the lines may be wider
                // than the space inside the padding.
                EXPECT_LE(lines.height(), inner.height() + 1e-9) << body.toStdString() << " at " << fontSize;
            }
        }
    }
}
