#include "Editor/AnnotationDrawing.h"

#include <gtest/gtest.h>

#include <cmath>

using Platform::Point;

namespace {

QList<QPointF> vertices(const QPainterPath& path)
{
    QList<QPointF> out;
    for (int i = 0; i < path.elementCount(); ++i)
        out.append(path.elementAt(i));
    return out;
}

bool hasVertex(const QPainterPath& path, QPointF p, double tolerance = 1e-6)
{
    for (const QPointF& v : vertices(path)) {
        if (std::abs(v.x() - p.x()) < tolerance && std::abs(v.y() - p.y()) < tolerance)
            return true;
    }
    return false;
}

// The three vertices before the tip are the last left-edge point and the left wing; the
// vertex after it is the right wing, then the right edge back to the tail.
struct Head {
    QPointF leftNeck, leftWing, tip, rightWing, rightNeck;
};

Head headOf(const QPainterPath& path, QPointF tip)
{
    const QList<QPointF> v = vertices(path);
    for (qsizetype i = 2; i + 2 < v.size(); ++i) {
        if (QLineF(v[i], tip).length() < 1e-9)
            return {v[i - 2], v[i - 1], v[i], v[i + 1], v[i + 2]};
    }
    ADD_FAILURE() << "no tip vertex";
    return {};
}

} // namespace

TEST(ArrowInk, StraightArrowOfLength100AndWidth4)
{
    const QPainterPath path = AnnotationDrawing::arrowInkPath({0, 0}, {100, 0}, std::nullopt, 4, 1);
    // head length 17.2, neck at 84.52, neck half-width 3.6, tail half-width 0.64,
    // head half-width 8.256, head base pulled back by 2.064 to 82.456.
    const Head head = headOf(path, {100, 0});
    EXPECT_NEAR(head.leftNeck.x(), 84.52, 1e-9);
    EXPECT_NEAR(head.leftNeck.y(), 3.6, 1e-9);
    EXPECT_NEAR(head.rightNeck.y(), -3.6, 1e-9);
    EXPECT_NEAR(head.leftWing.x(), 82.456, 1e-9);
    EXPECT_NEAR(head.leftWing.y(), 8.256, 1e-9);
    EXPECT_NEAR(head.rightWing.x(), 82.456, 1e-9);
    EXPECT_NEAR(head.rightWing.y(), -8.256, 1e-9);
    EXPECT_TRUE(hasVertex(path, {0, 0.64}));
    EXPECT_TRUE(hasVertex(path, {0, -0.64}));

    // The round cap bulges behind the tail, not into the shaft.
    const QRectF bounds = path.boundingRect();
    EXPECT_NEAR(bounds.left(), -0.64, 1e-3);
    EXPECT_NEAR(bounds.right(), 100, 1e-9);
    EXPECT_NEAR(bounds.top(), -8.256, 1e-9);
    EXPECT_NEAR(bounds.bottom(), 8.256, 1e-9);
    EXPECT_TRUE(path.contains(QPointF(50, 0)));
    EXPECT_TRUE(path.contains(QPointF(95, 0)));
    EXPECT_TRUE(path.contains(QPointF(-0.5, 0)));
    EXPECT_FALSE(path.contains(QPointF(50, 3)));

    // The shaft widens from the tail toward the head.
    const auto halfWidthAt = [&](double x) {
        double y = 0;
        while (path.contains(QPointF(x, y + 0.001)))
            y += 0.001;
        return y;
    };
    EXPECT_LT(halfWidthAt(10), halfWidthAt(40));
    EXPECT_LT(halfWidthAt(40), halfWidthAt(80));
}

TEST(ArrowInk, HeadSizesFollowLengthWidthAndScale)
{
    struct Case {
        QPointF to;
        double width, scale, neckX, neckHalf, headHalf;
    };
    const QList<Case> cases{
        {{20, 0}, 4, 1, 11, 3.6, 6.12},         // head capped at half the length: 10
        {{100, 0}, 2, 2, 74.8, 4, 13.44},       // head 28 (14 * s)
        {{40, 0}, 2, 2, 22, 4, 9.6},            // shorter than 56: head 20
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to.x());
        const Head head = headOf(AnnotationDrawing::arrowInkPath({0, 0}, Point::fromQPointF(c.to), std::nullopt, c.width, c.scale), c.to);
        EXPECT_NEAR(head.leftNeck.x(), c.neckX, 1e-9);
        EXPECT_NEAR(head.leftNeck.y(), c.neckHalf, 1e-9);
        EXPECT_NEAR(head.leftWing.y(), c.headHalf, 1e-9);
    }
}

TEST(ArrowInk, CurvedShaftMeetsTheHeadSquarely)
{
    const QPointF tip(100, 0);
    const QPainterPath path = AnnotationDrawing::arrowInkPath({0, 0}, {100, 0}, Point{50, 80}, 4, 1);
    const Head head = headOf(path, tip);
    const QPointF neck = (head.leftNeck + head.rightNeck) / 2;
    const QPointF across = head.leftNeck - head.rightNeck;
    const QPointF along = tip - neck;
    EXPECT_NEAR(QLineF(head.leftNeck, head.rightNeck).length(), 7.2, 1e-9);
    EXPECT_NEAR(QPointF::dotProduct(across, along), 0, 1e-9);
    // The shaft follows the curve: its middle is near the curve's midpoint (50, 40), not the chord.
    EXPECT_TRUE(path.contains(QPointF(50, 40)));
    EXPECT_FALSE(path.contains(QPointF(50, 0)));
}

TEST(ArrowInk, CoincidingEndsLeaveOnlyTheTailCap)
{
    const QRectF bounds = AnnotationDrawing::arrowInkPath({10, 10}, {10, 10}, std::nullopt, 4, 1).boundingRect();
    EXPECT_NEAR(bounds.width(), 1.28, 1e-3);
    EXPECT_NEAR(bounds.height(), 0.64, 1e-3);
}
