#include "Editor/EditorViewModel.h"

#include "EditorViewModelTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>

using namespace EditorViewModelTestSupport;
using Platform::Point;
using Platform::Rect;
using Platform::Size;
using Kind = Annotation::Kind;

namespace {

class EditorZoom : public testing::Test {
protected:
    void SetUp() override { registerDefaults(); }

    // A 400 x 300 point image at 2 pixels a point.
    static std::unique_ptr<EditorViewModel> open(const QList<Annotation>& annotations = {})
    {
        return std::make_unique<EditorViewModel>(capture({800, 600}, 2), Size(400, 300), annotations);
    }

    // An annotation whose drawn extent reaches `over` points past the image's right edge.
    static Annotation pastTheRight(double over) { return spanning(Kind::blur, {300, 100}, {400 + over, 200}); }
};

} // namespace

TEST_F(EditorZoom, StepsAreClampedAndSnapToOne)
{
    const struct {
        double from;
        bool in;
        double to;
    } cases[] = {
        {0.8, true, 1}, {0.795, true, 1}, {0.79, true, 0.9875}, {8, true, 8}, {7, true, 8},
        {0.3, false, 0.25}, {1.25, false, 1}, {1.26, false, 1}, {1.3, false, 1.04}, {0.25, false, 0.25},
    };
    for (const auto& c : cases) {
        const auto model = open();
        model->setZoomLevel(c.from);
        c.in ? model->zoomIn() : model->zoomOut();
        EXPECT_NEAR(model->zoomLevel(), c.to, 1e-12) << c.from << (c.in ? " in" : " out");
    }

    const auto model = open();
    for (int i = 0; i < 9; ++i)
        model->zoomIn();
    EXPECT_NEAR(model->zoomLevel(), std::pow(1.25, 9), 1e-9);
    model->zoomIn();
    EXPECT_EQ(model->zoomLevel(), 8);
}

TEST_F(EditorZoom, FittedSizeKeepsTheAspectAndScalesSmallImagesUp)
{
    const auto model = open();
    EXPECT_EQ(model->fittedSize({200, 300}), Size(200, 150));
    EXPECT_EQ(model->fittedSize({800, 300}), Size(400, 300));
    EXPECT_EQ(model->fittedSize({1600, 1600}), Size(1600, 1200));
}

TEST_F(EditorZoom, ResetFitsTheContentOnlyWhenAnnotationsReachWellOut)
{
    {
        // 4 past, plus 3 of margin: within the 8 points of tolerance.
        const auto model = open({pastTheRight(4)});
        model->workspaceRect({400, 300}, {400, 300});
        model->setZoomLevel(3);
        model->zoomReset();
        EXPECT_EQ(model->zoomLevel(), 1);
        EXPECT_EQ(model->panOffset(), Point(0, 0));
    }
    {
        const auto model = open({pastTheRight(20)});
        model->workspaceRect({400, 300}, {400, 300});
        model->zoomReset();
        // Content 0...428 by 0...300, grown by 16: 460 x 332 fitted into 400 x 300.
        EXPECT_NEAR(model->zoomLevel(), 400.0 / 460, 1e-12);
        EXPECT_NEAR(model->panOffset().x, 214 - 200, 1e-12);
        EXPECT_NEAR(model->panOffset().y, 0, 1e-12);
    }
    {
        // Before any layout there is no fit area: always the plain reset.
        const auto model = open({pastTheRight(20)});
        model->setZoomLevel(2);
        model->zoomReset();
        EXPECT_EQ(model->zoomLevel(), 1);
        EXPECT_EQ(model->panOffset(), Point(0, 0));
    }
}

TEST_F(EditorZoom, ActualSizePutsOneImagePixelOnOneScreenPixel)
{
    // A 2880-pixel-wide capture at pixel scale 2 laid out 1200 points wide.
    const struct {
        const char* name;
        double ratio;
        std::optional<Size> fit;
        double zoom;
    } cases[] = {
        {"on a screen of ratio 2", 2, std::nullopt, 1.2},
        {"on a screen of ratio 1", 1, std::nullopt, 2.4},
        {"fitted into 600 points", 2, Size(600, 400), 2.4},
        // The fit shows it at 1440 / 1445 of its size: near, but not one to one.
        {"fitted within 1 % of actual size", 2, Size(1445, 600), 1440.0 / 1445},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto model = std::make_unique<EditorViewModel>(capture({2880, 100}, 2), Size(1200, 1200.0 / 2880 * 100), QList<Annotation>{});
        model->setDevicePixelRatio(c.ratio);
        if (c.fit)
            model->workspaceRect(*c.fit, *c.fit);
        model->zoomToActualSize();
        EXPECT_NEAR(model->zoomLevel(), c.zoom, 1e-12);
        EXPECT_NEAR(model->trueScale(), 1, 1e-12);
        model->zoomIn();
        EXPECT_NEAR(model->trueScale(), 1.25, 1e-12);
    }
}

TEST_F(EditorZoom, TheShownScaleFollowsTheFitOfTheImageAsItIsNow)
{
    // 400 x 300 points of 800 x 600 pixels, fitted into 400 x 300 at a ratio of 2: one to one.
    const auto model = open();
    model->setDevicePixelRatio(2);
    model->workspaceRect({400, 300}, {448, 348});
    EXPECT_NEAR(model->trueScale(), 1, 1e-12);
    // A quarter left: the fit doubles it, and the scale says so.
    model->cropImage(Rect(0, 150, 200, 150));
    EXPECT_NEAR(model->viewScale(), 2, 1e-12);
    EXPECT_NEAR(model->trueScale(), 2, 1e-12);
    // Turned, 150 x 200 in 400 x 300: one and a half.
    model->rotateClockwise();
    EXPECT_NEAR(model->trueScale(), 1.5, 1e-12);
    EXPECT_NEAR(model->workspaceRect({400, 300}, {400, 300}).width(), 400 / 1.5, 1e-9);
}

TEST_F(EditorZoom, FitAtOpenRunsItsCheckOnce)
{
    {
        const auto model = open({pastTheRight(20)});
        model->fitContentAtOpen({400, 300});
        EXPECT_TRUE(model->openedFitToContent());
        EXPECT_LT(model->zoomLevel(), 1);
    }
    {
        const auto model = open();
        model->fitContentAtOpen({400, 300}); // nothing outside: stays fitted to the image
        EXPECT_EQ(model->zoomLevel(), 1);
        model->setAnnotations({pastTheRight(20)});
        model->fitContentAtOpen({400, 300});
        EXPECT_EQ(model->zoomLevel(), 1);
    }
    {
        const auto model = open({pastTheRight(20)});
        model->fitContentAtOpen({0, 0}); // no layout yet, but the one check is spent
        model->fitContentAtOpen({400, 300});
        EXPECT_EQ(model->zoomLevel(), 1);
    }
}

TEST_F(EditorZoom, WorkspaceIsTheViewportAroundTheCamera)
{
    const auto model = open();
    // Fit area 400 x 300 at zoom 2: 2 view points per annotation point.
    model->setZoomLevel(2);
    const Rect w = model->workspaceRect({400, 300}, {400, 300});
    EXPECT_EQ(w, Rect(100, 75, 200, 150));
    EXPECT_EQ(model->workspace(), w);
    EXPECT_EQ(model->fitArea(), Size(400, 300));
    EXPECT_EQ(model->viewportArea(), Size(400, 300));
}

TEST_F(EditorZoom, CameraKeepsEightyViewPointsOfContentInSight)
{
    const auto model = open();
    model->workspaceRect({400, 300}, {400, 300}); // 1 view point per annotation point
    // Ask to show a point far to the right at the viewport's left edge.
    model->anchoredZoom(1, {5000, 150}, {0, 150});
    Rect w = model->workspaceRect({400, 300}, {400, 300});
    EXPECT_DOUBLE_EQ(w.minX(), 400 - 80);
    EXPECT_DOUBLE_EQ(w.minY(), 0);
    // The clamped pan is kept, so the next layout shows the same.
    EXPECT_DOUBLE_EQ(model->panOffset().x, 320);
    EXPECT_EQ(model->workspaceRect({400, 300}, {400, 300}), w);

    // The other way, at zoom 2 (slack 40 annotation points).
    model->anchoredZoom(2, {-5000, -5000}, {0, 0});
    w = model->workspaceRect({400, 300}, {400, 300});
    EXPECT_DOUBLE_EQ(w.maxX(), 40);
    EXPECT_DOUBLE_EQ(w.maxY(), 40);
}

TEST_F(EditorZoom, ATinyViewportKeepsTheContentCentred)
{
    const auto model = open();
    // Fitted into 40 x 30: the content shows 40 view points wide, the viewport 40 more: under 160.
    model->workspaceRect({40, 30}, {40, 30});
    model->anchoredZoom(1, {390, 290}, {0, 0});
    const Rect w = model->workspaceRect({40, 30}, {40, 30});
    EXPECT_DOUBLE_EQ(w.midX(), 200);
    EXPECT_DOUBLE_EQ(w.midY(), 150);
}

TEST_F(EditorZoom, AnchoredZoomKeepsThePointUnderThePointer)
{
    const auto model = open({pastTheRight(30)});
    model->workspaceRect({400, 300}, {600, 400});
    const Point logical{250, 120};
    const Point view{300, 180};
    model->anchoredZoom(3, logical, view);
    EXPECT_EQ(model->zoomLevel(), 3);
    const Rect w = model->workspaceRect({400, 300}, {600, 400});
    const double s = 3; // fitted width 400 for 400 points, times the zoom
    EXPECT_NEAR(w.minX() + view.x / s, logical.x, 1e-9);
    EXPECT_NEAR(w.minY() + view.y / s, logical.y, 1e-9);

    // Without a layout only the zoom changes, still clamped.
    const auto fresh = open();
    fresh->anchoredZoom(20, logical, view);
    EXPECT_EQ(fresh->zoomLevel(), 8);
    EXPECT_EQ(fresh->panOffset(), Point(0, 0));
}
