/*
 * Checks the geometry of the illustration's small shapes and the pixels of its two application
 * marks. The pointer and the chevron are compared point by point with outlines worked out here, so
 * the order of the points and the starting corner count as much as their places. The terminal
 * mark's measures are tested as plain numbers at several sizes, and both marks are then painted
 * into frames of different proportions. The chevron's first case uses the rectangle that the
 * terminal mark yields at side 20, which ties those two tests together.
 */
#include "Onboarding/ChatAppMark.h"
#include "Onboarding/ChevronGlyph.h"
#include "Onboarding/PointerShape.h"
#include "Onboarding/TerminalMark.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Lists the raw path elements. A curve would add its control points here, so this suits outlines
// made of straight lines.
std::vector<QPointF> corners(const QPainterPath& path)
{
    std::vector<QPointF> points;
    for (int i = 0; i < path.elementCount(); ++i)
        points.emplace_back(path.elementAt(i).x, path.elementAt(i).y);
    return points;
}

void expectPoints(const QPainterPath& path, const std::vector<QPointF>& expected)
{
    // The size is asserted, not just expected, because the loop below indexes by the expected
    // count and would run past a shorter path.
    const std::vector<QPointF> points = corners(path);
    // Closed: one more element, back at the first point.
    ASSERT_EQ(points.size(), expected.size() + 1);
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(points[i].x(), expected[i].x(), 1e-9) << "point " << i + 1;
        EXPECT_NEAR(points[i].y(), expected[i].y(), 1e-9) << "point " << i + 1;
    }
    EXPECT_EQ(points.back(), points.front());
}

TEST(IllustrationShapesTest, PointerStretchesEachAxisOnItsOwn)
{
    struct Case {
        QRectF rect;
        // For the rectangle at (10, 20), twice as wide, the design point (4.2, 12.6) lands at 10 +
        // 8.4 = 18.4 and 20 + 12.6 = 32.6.
        double sx, sy; // the rectangle over the 12.4 × 19.3 design box
    };
    const Case cases[] = {
        {{0, 0, 12.4, 19.3}, 1, 1},
        {{10, 20, 24.8, 19.3}, 2, 1},  // twice as wide: only x stretches
        {{-3, 5, 9, 14}, 9 / 12.4, 14 / 19.3}, // the size it is shown at
    };
    // The points reach 0 and 12.4 across and 0 and 19.3 down, so the stretched outline fills its
    // rectangle exactly and the bounding box can be compared with it.
    const std::vector<QPointF> design = {{0, 0}, {0, 16.5}, {4.2, 12.6}, {7.1, 19.3},
                                         {10.1, 18.0}, {7.2, 11.4}, {12.4, 11.4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rect.width() << "x" << c.rect.height());
        std::vector<QPointF> expected;
        for (const QPointF& p : design)
            expected.emplace_back(c.rect.left() + p.x() * c.sx, c.rect.top() + p.y() * c.sy);
        const QPainterPath arrow = PointerShape::path(c.rect);
        expectPoints(arrow, expected);
        // Compared without the tolerance used for the other points, since the tip marks the
        // position the pointer points at.
        EXPECT_EQ(corners(arrow).front(), c.rect.topLeft()) << "the tip is the hot spot";
        EXPECT_NEAR(arrow.boundingRect().width(), c.rect.width(), 1e-9);
        EXPECT_NEAR(arrow.boundingRect().height(), c.rect.height(), 1e-9);
    }
}

TEST(IllustrationShapesTest, ChevronArmsKeepTheirThicknessAndTheTipStaysFlat)
{
    struct Case {
        QRectF rect;
        double face;
        // Where the inner edges of the arms meet. The outer edge drops h/2 - f/2 over the full
        // width; the inner one runs parallel and has h/2 - f to drop, so it gets that share of the
        // width. For height 4.65 and face 1.2: 1.125 / 1.725 × 3.62 = 2.36 from the left.
        double innerX;
    };
    // The small cases need their guards. Height 2 with face 1.2 gives (1 - 1.2) / (1 - 0.6) =
    // -0.5, left of the glyph. With face 2.5 both terms are negative, and the quotient 6 would
    // throw the corner far out to the right.
    const Case cases[] = {
        // The list's terminal mark: (2.325 − 1.2) / (2.325 − 0.6) of the width.
        {{3.77, 4.08, 3.62, 4.65}, 1.2, 3.77 + 1.125 / 1.725 * 3.62},
        {{0, 0, 10, 20}, 2, (10 - 2) / (10 - 1.0) * 10},
        // A face over half the height would put the inner corner left of the glyph: held on
        // its left edge.
        {{0, 0, 4, 2}, 1.2, 0},
        // No room at all for an inner corner: no division, left edge.
        {{5, 5, 4, 2}, 2.5, 5},
        {{0, 0, 0, 0}, 1.2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rect.width() << "x" << c.rect.height() << " face " << c.face);
        const double mid = c.rect.center().y(), f = c.face;
        // Clockwise from the top left: along the upper arm, down the flat tip, which is one face
        // high, back along the lower arm, then up through the inner corner.
        expectPoints(ChevronGlyph(f).path(c.rect), {
                                                       c.rect.topLeft(),
                                                       {c.rect.right(), mid - f / 2},
                                                       {c.rect.right(), mid + f / 2},
                                                       c.rect.bottomLeft(),
                                                       {c.rect.left(), c.rect.bottom() - f},
                                                       {c.innerX, mid},
                                                       {c.rect.left(), c.rect.top() + f},
                                                   });
    }
}

TEST(IllustrationShapesTest, TerminalMarkMeasuresHaveFloorsAtSmallSizes)
{
    struct Case {
        double side;
        double face, bar, edge;
    };
    // Without floors, side 20 would give a face of 0.87 and a bar of 0.77. The face outgrows 1.2
    // at a side of about 27.6 and the bar outgrows 1.0 at about 26, so 40 is past both.
    const Case cases[] = {
        {20, 1.2, 1.0, 0.5},                // list size: every floor holds
        {40, 0.0435 * 40, 0.0385 * 40, 0.5}, // past the face's and the bar's floors
        {200, 0.0435 * 200, 0.0385 * 200, 0.8}, // past the sharp edge's floor too
    };
    for (const Case& c : cases) {
        const TerminalMark::Metrics m = TerminalMark::metrics(c.side);
        EXPECT_DOUBLE_EQ(m.chevronFace, c.face) << c.side;
        EXPECT_DOUBLE_EQ(m.cursor.height(), c.bar) << c.side;
        EXPECT_DOUBLE_EQ(m.edgeWidth, c.edge) << c.side;
        EXPECT_DOUBLE_EQ(m.cursorRadius, c.bar / 4) << c.side;
        // The cursor bar's middle line stays put whatever its thickness.
        EXPECT_NEAR(m.cursor.center().y(), 0.4988 * c.side, 1e-9) << c.side;
    }
    // The list size in absolute numbers. The cursor's top follows from its fixed middle line:
    // 0.4988 × 20 = 9.976, less half the floored bar of 1.0, gives 9.476.
    const TerminalMark::Metrics list = TerminalMark::metrics(20);
    EXPECT_NEAR(list.cornerRadius, 4.24, 1e-9);
    EXPECT_NEAR(list.chevron.left(), 3.77, 1e-9);
    EXPECT_NEAR(list.chevron.top(), 4.08, 1e-9);
    EXPECT_NEAR(list.chevron.width(), 3.62, 1e-9);
    EXPECT_NEAR(list.chevron.height(), 4.65, 1e-9);
    EXPECT_NEAR(list.cursor.left(), 7.94, 1e-9);
    EXPECT_NEAR(list.cursor.top(), 9.476, 1e-9);
    EXPECT_NEAR(list.cursor.width(), 4.22, 1e-9);
}

// Each mark draws a square of the shorter side, centred; the rest of its frame stays empty.
TEST(IllustrationShapesTest, MarksDrawACentredSquareInAnyFrame)
{
    using Draw = void (*)(QPainter&, const QRectF&);
    // Both draw functions share one signature, so a plain function pointer lets the same checks
    // run on either mark.
    const std::pair<const char*, Draw> marks[] = {{"chat", &ChatAppMark::draw}, {"terminal", &TerminalMark::draw}};
    for (const auto& [name, draw] : marks) {
        // Wide, tall and square frames all have a shorter side of 40, so the square expected in
        // them is the same size.
        for (const QSize frame : {QSize(120, 40), QSize(40, 120), QSize(40, 40)}) {
            SCOPED_TRACE(testing::Message() << name << " in " << frame.width() << "x" << frame.height());
            QImage image(frame, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            {
                QPainter painter(&image);
                draw(painter, QRectF(QPointF(), QSizeF(frame)));
            }
            const QPoint centre(frame.width() / 2, frame.height() / 2);
            EXPECT_EQ(qAlpha(image.pixel(centre)), 255);
            // The square's edges, just inside and just outside.
            const QPoint inward = frame.width() > frame.height() ? QPoint(19, 0) : QPoint(0, 19);
            // In the 120 wide frame the square runs from x 40 to 80 round the centre at 60: 19
            // away gives 41 and 79, inside; 22 away gives 38 and 82, outside.
            const QPoint outward = frame.width() > frame.height() ? QPoint(22, 0) : QPoint(0, 22);
            // Skipped for the square frame, where 20 + 22 = 42 would lie outside the 40 pixel
            // image.
            if (frame.width() != frame.height()) {
                EXPECT_EQ(qAlpha(image.pixel(centre - inward)), 255);
                EXPECT_EQ(qAlpha(image.pixel(centre + inward)), 255);
                EXPECT_EQ(qAlpha(image.pixel(centre - outward)), 0);
                EXPECT_EQ(qAlpha(image.pixel(centre + outward)), 0);
            }
            // The corner rounding is what empties this pixel in the square frame; in the other two
            // it lies outside the mark altogether.
            EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << "rounded corner";
        }
        QImage image(8, 8, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            // One frame is empty both ways, the other has width but no height, so testing the
            // width alone for emptiness would not be enough.
            draw(painter, QRectF(4, 4, 0, 0));
            draw(painter, QRectF(0, 0, 8, 0));
        }
        // The whole image is compared, so a single stray pixel anywhere fails the test.
        EXPECT_EQ(image, [&] {
            QImage empty(8, 8, QImage::Format_ARGB32_Premultiplied);
            empty.fill(Qt::transparent);
            return empty;
        }()) << name << ": a frame without area draws nothing";
    }
}

} // namespace
