// The canvas's view of the model: the mapping between the widget and content points, the
// layout of the viewport, and following the camera.

#include "CanvasFixture.h"

#include <limits>

namespace {

class CanvasView : public CanvasFixture {};

TEST_F(CanvasView, WidgetPointsMapToTheWorkspaceAndClampToTheView)
{
    EXPECT_EQ(canvas->viewScale(), 1);
    EXPECT_EQ(model->workspace(), Rect(-24, -24, 448, 348));
    struct Case {
        QPointF widget;
        Point content;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {{0, 348}, {-24, -24}},   {{448, 0}, {424, 324}},  {{124, 224}, {100, 100}},
        {{-50, 400}, {-24, -24}}, {{900, -90}, {424, 324}}, {{nan, 224}, {-24, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.widget.x() << ", " << c.widget.y());
        EXPECT_EQ(canvas->location(c.widget), c.content);
    }
    EXPECT_EQ(canvas->imageClamped({-5, 305}), Point(0, 300));
    EXPECT_EQ(canvas->widgetPoint({100, 100}), QPointF(124, 224));
}

TEST_F(CanvasView, ZoomScalesTheViewAboutTheCameraAndResizingRefitsIt)
{
    model->setZoomLevel(2);
    EXPECT_EQ(canvas->viewScale(), 2);
    EXPECT_EQ(model->workspace().size, Platform::Size(224, 174));
    model->setZoomLevel(1);
    canvas->resize(848, 648); // fits at 2
    EXPECT_EQ(model->fitScale(), 2);
    EXPECT_EQ(canvas->viewScale(), 2);
}

// A reset at 100 % after a pan changes only the camera; the canvas must still follow it.
TEST_F(CanvasView, AZoomResetAfterAPanRecentresTheCanvas)
{
    model->setPanOffset({60, -30});
    EXPECT_EQ(model->workspace().origin, Point(36, -54));
    model->zoomReset();
    EXPECT_EQ(model->zoomLevel(), 1);
    EXPECT_EQ(model->workspace().origin, Point(-24, -24));
    EXPECT_EQ(canvas->widgetPoint({0, 0}), QPointF(24, 324));
}

} // namespace
