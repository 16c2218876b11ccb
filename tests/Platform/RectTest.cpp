/*
 * Pins down the rules of Rect: a negative size describes the same area as its positive form, the
 * far edges lie outside, and null differs from empty. Null stands for no result, as from a
 * disjoint intersection or too deep an inset; it stays null through intersected() and integral(),
 * and united() ignores it.
 */
#include "Platform/Rect.h"

#include <gtest/gtest.h>

using Platform::Point;
using Platform::Rect;

TEST(Rect, NegativeSizesReadStandardised)
{
    // x runs from 10 - 4 = 6 to 10 and y from 20 - 6 = 14 to 20.
    const Rect r{10, 20, -4, -6};
    EXPECT_EQ(r.standardized(), Rect(6, 14, 4, 6));
    EXPECT_DOUBLE_EQ(r.minX(), 6);
    EXPECT_DOUBLE_EQ(r.maxY(), 20);
    EXPECT_DOUBLE_EQ(r.width(), 4);
    // Equality compares the standardised forms, not the sizes as given.
    EXPECT_EQ(r, Rect(6, 14, 4, 6));
}

TEST(Rect, ContainmentIsHalfOpen)
{
    const Rect r{0, 0, 10, 10};
    struct Case { Point p; bool inside; };
    const Case cases[] = {
        {{0, 0}, true}, {{9.999, 9.999}, true}, {{10, 5}, false}, {{5, 10}, false},
        {{-0.001, 5}, false}, {{5, 5}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(r.contains(c.p), c.inside) << c.p.x << "," << c.p.y;
    // With no width, even the rect's own origin is outside.
    EXPECT_FALSE(Rect(0, 0, 0, 10).contains(Point(0, 0)));
    EXPECT_FALSE(Rect::null().contains(Point(0, 0)));
}

TEST(Rect, IntersectionIsNullWhenDisjointAndEmptyWhenTouching)
{
    EXPECT_TRUE(Rect(0, 0, 10, 10).intersected(Rect(20, 0, 5, 5)).isNull());
    // The two share only the edge x = 10, which leaves a width of 0 but still a position.
    const Rect touching = Rect(0, 0, 10, 10).intersected(Rect(10, 0, 5, 5));
    EXPECT_FALSE(touching.isNull());
    EXPECT_TRUE(touching.isEmpty());
    EXPECT_FALSE(Rect(0, 0, 10, 10).intersects(Rect(10, 0, 5, 5)));
    EXPECT_EQ(Rect(0, 0, 10, 10).intersected(Rect(5, -5, 10, 10)), Rect(5, 0, 5, 5));
    EXPECT_TRUE(Rect::null().intersected(Rect(0, 0, 1, 1)).isNull());
}

TEST(Rect, UnionTreatsNullAsIdentity)
{
    EXPECT_EQ(Rect::null().united(Rect(1, 2, 3, 4)), Rect(1, 2, 3, 4));
    EXPECT_EQ(Rect(0, 0, 1, 1).united(Rect(5, 5, 1, 1)), Rect(0, 0, 6, 6));
    EXPECT_TRUE(Rect(0, 0, 10, 10).contains(Rect(2, 2, 3, 3)));
    EXPECT_FALSE(Rect(0, 0, 10, 10).contains(Rect(8, 8, 3, 3)));
}

TEST(Rect, IntegralRoundsOutward)
{
    // x spans 0.5 to 2.5 and grows to 0 to 3; y spans 1.2 to 3.2 and grows to 1 to 4.
    EXPECT_EQ(Rect(0.5, 1.2, 2.0, 2.0).integral(), Rect(0, 1, 3, 3));
    EXPECT_EQ(Rect(-0.5, -1.5, 1.0, 1.0).integral(), Rect(-1, -2, 2, 2));
    EXPECT_EQ(Rect(3, 4, 5, 6).integral(), Rect(3, 4, 5, 6));
    EXPECT_TRUE(Rect::null().integral().isNull());
}

TEST(Rect, InsetAndOffset)
{
    EXPECT_EQ(Rect(0, 0, 10, 10).insetBy(2, 3), Rect(2, 3, 6, 4));
    // The width would be 10 - 12 = -2, which must become null and not be flipped to a width of 2.
    EXPECT_TRUE(Rect(0, 0, 10, 10).insetBy(6, 0).isNull());
    EXPECT_EQ(Rect(0, 0, 10, 10).insetBy(-1, -1), Rect(-1, -1, 12, 12));
    EXPECT_EQ(Rect(1, 1, 2, 2).offsetBy(3, -1), Rect(4, 0, 2, 2));
}
