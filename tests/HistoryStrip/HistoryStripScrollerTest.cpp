#include "History/Strip/HistoryStripScrollController.h"

#include <gtest/gtest.h>

TEST(HistoryStripScrollerTest, PagingMovesByWholeSlotsKeepingOneCardOfOverlap)
{
    struct Case {
        double visible, current, document;
        int direction;
        double expected;
    };
    const Case cases[] = {
        {400, 0, 5000, +1, 244},           // under 488: one card
        {487, 244, 5000, +1, 488},
        {976, 0, 5000, +1, 732},           // four slots visible: three
        {1200, 0, 5000, +1, 732},          // 4.9 slots: whole ones only
        {1220, 0, 5000, +1, 976},
        {976, 732, 5000, -1, 0},           // back from the second page
        {976, 200, 5000, -1, 0},           // within the first page: the start
        {976, 3900, 5000, +1, 4024},       // never past the last position
        {976, 4024, 5000, +1, 4024},
        {976, 0, 600, +1, 0},              // a row narrower than the panel stays at 0
        {976, 350, 5000, +1, 976},         // 350 snaps to slot 1 first: (1 + 3) × 244
        {976, 366, 5000, +1, 1220},        // 366 is 1.5 slots: halves away from zero
        {976, 120, 5000, -1, 0},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(HistoryStripScrollController::pageTarget(c.visible, c.current, c.document, c.direction), c.expected)
            << "visible " << c.visible << " at " << c.current << " of " << c.document << " direction " << c.direction;
    }
}

TEST(HistoryStripScrollerTest, AVerticalWheelScrollsSidewaysWithinTheRow)
{
    struct Case {
        double current, delta;
        bool precise;
        double expected;
    };
    const Case cases[] = {
        {500, -1, false, 524}, // a notch down: 24 points towards the end
        {500, 2, false, 452},  // up: towards the start
        {500, -10, true, 510}, // precise deltas are points already
        {10, 1, false, 0},     // clamped at the start
        {990, -3, false, 1000}, // and at the last position (2000 − 1000)
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(HistoryStripScrollController::wheelTarget(c.current, c.delta, c.precise, 2000, 1000), c.expected)
            << c.current << " by " << c.delta << (c.precise ? " precise" : " notched");
    }
    EXPECT_DOUBLE_EQ(HistoryStripScrollController::wheelTarget(0, -5, false, 600, 1000), 0) << "a row narrower than the view";
}
