/*
 * Checks the outline and the behaviour of the pill that brings hidden cards back. The outline is a
 * tab with two rounded corners and one open side, which lies against the screen edge. The view
 * draws such a tab inside a larger widget, makes it taller under the pointer and calls its handler
 * for clicks on the tab alone.
 */
#include "QuickAccess/Cards/RestorePillView.h"
#include "QuickAccess/Cards/TabOutline.h"
#include "common/TestSupport.h"

#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The end points of the outline's segments, in order.
std::vector<QPointF> endPoints(const QPainterPath& path)
{
    std::vector<QPointF> points;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        // Qt stores a cubic curve as one CurveToElement and two data elements, of which only the
        // last is the end point. A data element counts as last when no other data element follows
        // it, so control points are left out.
        const bool last = i + 1 == path.elementCount() || path.elementAt(i + 1).type != QPainterPath::CurveToDataElement;
        if (e.type == QPainterPath::MoveToElement || e.type == QPainterPath::LineToElement
            || (e.type == QPainterPath::CurveToDataElement && last))
            points.emplace_back(e.x, e.y);
    }
    return points;
}

TEST(TabOutline, IsOpenTowardsTheScreenEdgeWithCornersClampedToTheRectangle)
{
    // A radius of 13 does not fit a height of 10 and is cut to 5, half of it, so each straight
    // side runs only from 10 to 5.
    const QRectF r(0, 0, 20, 10);
    EXPECT_DOUBLE_EQ(TabOutline::clampedRadius(r, 13), 5);
    EXPECT_EQ(endPoints(TabOutline::path(r, true, 13)),
              (std::vector<QPointF>{{0, 10}, {0, 5}, {5, 0}, {15, 0}, {20, 5}, {20, 10}}))
        << "pointing up: open along the bottom";
    EXPECT_EQ(endPoints(TabOutline::path(r, false, 13)),
              (std::vector<QPointF>{{0, 0}, {0, 5}, {5, 10}, {15, 10}, {20, 5}, {20, 0}}))
        << "pointing down: open along the top";
    // Filled, the screen-edge side stays square.
    const QPainterPath shape = TabOutline::shape(QRectF(0, 0, 96, 28), true, 13);
    EXPECT_TRUE(shape.contains(QPointF(0.5, 27.5)));
    EXPECT_FALSE(shape.contains(QPointF(0.5, 0.5)));
}

TEST(RestorePillView, GrowsAwayFromTheEdgeUnderThePointerAndTakesClicksOnlyOnTheTab)
{
    for (const bool pointsUp : {true, false}) {
        SCOPED_TRACE(pointsUp ? "bottom edge" : "top edge");
        int restored = 0;
        RestorePillView pill(pointsUp, false, [&] { ++restored; });
        pill.setGeometry(pointsUp ? 0 : 600, 300, 112, 44); // apart: no pointer left from the other one
        pill.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&pill)); // what the window system says of a new window has been said
        EXPECT_DOUBLE_EQ(pill.tabRect().height(), 28);
        EXPECT_DOUBLE_EQ(pointsUp ? pill.tabRect().bottom() : pill.tabRect().top(), pointsUp ? 44.0 : 0.0)
            << "it touches the screen edge";
        // Taken while the tab is still small. It grows from the edge, so this point stays inside
        // the taller tab and can be clicked later.
        const QPoint inTab = pill.tabRect().center().toPoint();
        // The event is sent straight to the widget, so the test does not depend on where the real
        // pointer is.
        QMouseEvent move(QEvent::MouseMove, QPointF(inTab), pill.mapToGlobal(QPointF(inTab)), Qt::NoButton, Qt::NoButton, {});
        QCoreApplication::sendEvent(&pill, &move);
        EXPECT_TRUE(pill.isHovering());
        // Growth is animated in real time, so the final height is waited for. The check after it
        // shows that the edge side has not moved.
        EXPECT_TRUE(TestSupport::waitUntil([&] { return pill.tabRect().height() == 32; }, 10000)) << pill.tabRect().height();
        EXPECT_DOUBLE_EQ(pointsUp ? pill.tabRect().bottom() : pill.tabRect().top(), pointsUp ? 44.0 : 0.0);

        // This point is inside the widget and close to the screen edge but left of the tab, so it
        // must not restore anything.
        QTest::mouseClick(&pill, Qt::LeftButton, {}, QPoint(2, pointsUp ? 42 : 2)); // beside the tab
        EXPECT_EQ(restored, 0);
        QTest::mouseClick(&pill, Qt::LeftButton, {}, inTab);
        EXPECT_EQ(restored, 1);
        TestSupport::hover(pill, false);
        EXPECT_TRUE(TestSupport::waitUntil([&] { return pill.tabRect().height() == 28; }, 10000)) << pill.tabRect().height();
    }
}

} // namespace
