/*
 * Drives an EdgeScrollView with synthetic wheel events and checks which of them make it fire. A
 * Wheel describes one event; stroke builds a run of them for a trackpad, and fired delivers them
 * in order and returns the positions at which onTrigger ran. The first test covers how pixel
 * travel adds up, is cut off and starts again within a gesture. The second covers single events: a
 * wheel notch without pixels, the corner that decides which way the edge lies, and the view's two
 * directions.
 */
#include "QuickAccess/Cards/EdgeScrollView.h"

#include <QCoreApplication>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

struct Wheel {
    QPoint pixels;
    QPoint angle;
    unsigned long ms;
    bool inverted = false;
    Qt::ScrollPhase phase = Qt::NoScrollPhase;
};

// The wheel events in order; the index (from 1) of each that fired.
std::vector<int> fired(EdgeScrollView& view, const std::vector<Wheel>& wheels)
{
    std::vector<int> at;
    int n = 0;
    // The callback reads n by reference while sendEvent is still delivering, so the number stored
    // is that of the event that caused it.
    view.onTrigger = [&] { at.push_back(n); };
    for (const Wheel& w : wheels) {
        ++n;
        QWheelEvent e(QPointF(10, 10), QPointF(10, 10), w.pixels, w.angle, Qt::NoButton, Qt::NoModifier, w.phase, w.inverted);
        e.setTimestamp(w.ms);
        QCoreApplication::sendEvent(&view, &e);
    }
    return at;
}

// Pixel deltas of a trackpad; positive moves the content down, towards a bottom edge.
std::vector<Wheel> stroke(std::initializer_list<int> deltas, unsigned long gap = 16)
{
    std::vector<Wheel> wheels;
    unsigned long t = 1000;
    for (const int d : deltas) {
        // The angle is eight times the pixels, so a delta of 10 carries an angle of 80. With the
        // default gap the events are stamped 1000, 1016, 1032.
        wheels.push_back({QPoint(0, d), QPoint(0, d * 8), t});
        t += gap;
    }
    return wheels;
}

TEST(EdgeScrollView, ATrackpadMustTravelSixteenPointsTowardsTheEdge)
{
    struct Case {
        const char* what;
        std::vector<Wheel> wheels;
        std::vector<int> fires;
    };
    // Travel of 10, then 10, then 6. If ScrollBegin did not drop the first 10, the second event
    // would reach 20 and fire; counted afresh it gives 10, then 16 on the third.
    std::vector<Wheel> newGesture = stroke({10});
    newGesture.push_back({QPoint(0, 10), QPoint(0, 80), 1010, false, Qt::ScrollBegin});
    newGesture.push_back({QPoint(0, 6), QPoint(0, 48), 1020});
    const Case cases[] = {
        {"10 then 6", stroke({10, 6}), {2}},
        {"10, back 4, 10: the sums are 10, 6, 16", stroke({10, -4, 10}), {3}},
        {"back 5 counts as nothing, then 16", stroke({-5, 16}), {2}},
        {"away from the edge never fires", stroke({-10, -20}), {}},
        {"a pause of more than 0.3 s starts a new gesture", stroke({10, 10}, 400), {}},
        {"a new gesture starts again from nothing", newGesture, {3}},
        {"it starts again after firing", stroke({16, 10, 6}), {1, 3}},
    };
    // Each case gets its own view, so no travel left from the case before counts towards the
    // sixteen.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EdgeScrollView view(true, [] { return PreviewPosition::bottomRight; });
        EXPECT_EQ(fired(view, c.wheels), c.fires);
    }
}

TEST(EdgeScrollView, AWheelNotchIsEnoughAndEachCornerHasItsEdge)
{
    struct Case {
        const char* what;
        bool towardEdge;
        PreviewPosition corner;
        Wheel wheel;
        bool fires;
    };
    // Cases with empty pixels are a plain mouse wheel, where only the angle tells the direction.
    // The inverted case repeats the -120 of the case before it and differs in the flag alone.
    const Case cases[] = {
        {"bottom corner, the wheel away from the user", true, PreviewPosition::bottomLeft, {{}, {0, 120}, 0}, true},
        {"bottom corner, the wheel towards the user", true, PreviewPosition::bottomLeft, {{}, {0, -120}, 0}, false},
        {"the device inverts: its own direction counts", true, PreviewPosition::bottomLeft, {{}, {0, -120}, 0, true}, true},
        {"top corner: the other way", true, PreviewPosition::topRight, {{}, {0, -120}, 0}, true},
        {"a restore pill fires away from the edge", false, PreviewPosition::bottomRight, {{}, {0, -120}, 0}, true},
        {"a restore pill ignores a stroke towards the edge", false, PreviewPosition::bottomRight, {{0, 20}, {0, 160}, 0},
         false},
        {"top corner trackpad, towards the top", true, PreviewPosition::topLeft, {{0, -20}, {0, -160}, 0}, true},
        {"sideways scrolling does nothing", true, PreviewPosition::bottomRight, {{}, {120, 0}, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EdgeScrollView view(c.towardEdge, [&] { return c.corner; });
        EXPECT_EQ(!fired(view, {c.wheel}).empty(), c.fires);
    }
}

} // namespace
