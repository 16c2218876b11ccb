#include "Platform/ScreenSpace.h"

#include <gtest/gtest.h>

using Platform::Point;
using Platform::Rect;
using Platform::ScreenSpace;

namespace {

struct CornerCase {
    const char* name;
    QRectF primary; // in root coordinates
    QPointF root;
    Point global;
};

} // namespace

TEST(ScreenSpace, PointsConvertBothWays)
{
    const QRectF origin(0, 0, 1920, 1080);
    const QRectF offset(1280, 200, 1920, 1080); // primary to the right of and below another display
    const CornerCase cases[] = {
        {"top-left", origin, {0, 0}, {0, 1080}},
        {"top-right", origin, {1920, 0}, {1920, 1080}},
        {"bottom-left", origin, {0, 1080}, {0, 0}},
        {"bottom-right", origin, {1920, 1080}, {1920, 0}},
        {"offset top-left", offset, {1280, 200}, {0, 1080}},
        {"offset bottom-left", offset, {1280, 1280}, {0, 0}},
        {"left display", offset, {0, 0}, {-1280, 1280}},
        {"below", offset, {1300, 1400}, {20, -120}},
    };
    for (const CornerCase& c : cases) {
        const ScreenSpace space(c.primary);
        EXPECT_EQ(space.toGlobal(c.root), c.global) << c.name;
        EXPECT_EQ(space.toRoot(c.global), c.root) << c.name;
    }
}

TEST(ScreenSpace, RectsFlipAroundThePrimaryDisplay)
{
    const ScreenSpace space(QRectF(1280, 200, 1920, 1080));
    // A 100x50 rect whose top-left sits at the primary's top-left in root space.
    const Rect global = space.toGlobal(QRectF(1280, 200, 100, 50));
    EXPECT_EQ(global, Rect(0, 1030, 100, 50));
    EXPECT_EQ(space.toRoot(global), QRectF(1280, 200, 100, 50));
    // The bottom strip of the primary display.
    EXPECT_EQ(space.toGlobal(QRectF(1280, 1270, 1920, 10)), Rect(0, 0, 1920, 10));
    EXPECT_EQ(space.toRoot(Rect(0, 0, 1920, 10)), QRectF(1280, 1270, 1920, 10));
    EXPECT_EQ(space.toRoot(Rect::null()), QRectF());
}
