#include "Editor/AnnotationDrawing.h"

#include <gtest/gtest.h>

#include <cmath>

using Platform::Point;
using Platform::Rect;

TEST(LeaderInk, NoTailForTipsOnOrNearTheChip)
{
    const Rect chip(0, 0, 100, 40);
    const double f = 20, radius = 11;
    struct Case {
        const char* name;
        Point tip;
    };
    for (const Case& c : {Case{"inside", {50, 20}}, Case{"at the centre", {50.5, 20.5}}, Case{"inside near an edge", {98, 20}},
                          Case{"3 units beyond the edge", {50, -3}}}) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(AnnotationDrawing::leaderInk(chip, c.tip, f, radius));
    }
    EXPECT_TRUE(AnnotationDrawing::leaderInk(chip, {50, -3.5}, f, radius));
}

TEST(LeaderInk, CornerTipInsideTheBoundsButOutsideTheRoundingIsJudgedByDistance)
{
    const Rect chip(0, 0, 100, 40);
    // (0.5, 0.5) lies in the bounding rectangle but outside the rounded corner of radius 11,
    // more than 3 units from the outline there.
    EXPECT_TRUE(AnnotationDrawing::leaderInk(chip, {0.5, 0.5}, 20, 11));
}

TEST(LeaderInk, LongTailEndsInAHeadAtTheTip)
{
    const Rect chip(0, 0, 100, 40);
    const double f = 20;
    const auto ink = AnnotationDrawing::leaderInk(chip, {50, -60}, f, 11);
    ASSERT_TRUE(ink);
    const QRectF b = ink->boundingRect();
    const double k = 17;               // max(12, 0.85 * f)
    const double halfHead = 0.44 * k;
    const double rounding = 0.7 * 3.6 / 2; // half the stroke that rounds the head's corners
    EXPECT_NEAR(b.top(), -60 - rounding, 1e-6);
    EXPECT_NEAR(b.width(), 2 * (halfHead + rounding), 1e-6);
    // Starts inside the chip, so chip and tail read as one shape.
    EXPECT_TRUE(ink->contains(QPointF(50, 5)));
    EXPECT_TRUE(ink->contains(QPointF(50, -30)));
    EXPECT_FALSE(ink->contains(QPointF(60, -30)));
    // Near the tip the width is the head's, well over the stem's 3.6.
    EXPECT_TRUE(ink->contains(QPointF(52.5, -60 + k * 0.9)));
}

TEST(LeaderInk, NearestPointOnRoundedRect)
{
    const Rect r(0, 0, 100, 40);
    const Point corner = AnnotationDrawing::nearestPointOnRoundedRect(r, 10, {-10, -10});
    EXPECT_NEAR(corner.x, 10 - 10 / std::sqrt(2), 1e-9);
    EXPECT_NEAR(corner.y, 10 - 10 / std::sqrt(2), 1e-9);
    EXPECT_EQ(AnnotationDrawing::nearestPointOnRoundedRect(r, 10, {50, -7}), (Point{50, 0}));
    EXPECT_EQ(AnnotationDrawing::nearestPointOnRoundedRect(r, 10, {50, 20}), (Point{50, 20}));
}

TEST(TextColors, Contrast)
{
    const QColor nearBlack = QColor::fromRgbF(0.08f, 0.08f, 0.08f);
    EXPECT_EQ(AnnotationDrawing::contrastColor(QColor(0xFF, 0xDC, 0x2C)), nearBlack);
    EXPECT_EQ(AnnotationDrawing::contrastColor(QColor(0xFF, 0x3B, 0x30)), QColor(Qt::white));
}
