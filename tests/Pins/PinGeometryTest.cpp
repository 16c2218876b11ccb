#include "QuickAccess/Pins/PinGeometry.h"
#include "QuickAccess/Pins/PinResizeView.h"

#include <gtest/gtest.h>

namespace {

struct SizeCase {
    const char* name;
    QSize pixels;
    double scale;
    QSizeF window;
    double aspect;
    double minImageWidth;
};

class PinSizeTest : public testing::TestWithParam<SizeCase> {};

TEST_P(PinSizeTest, SizesThePinFromTheScaleItIsGiven)
{
    const SizeCase& c = GetParam();
    const PinGeometry g = PinGeometry::forImage(c.pixels, c.scale);
    EXPECT_NEAR(g.windowSize().width(), c.window.width(), 1e-9);
    EXPECT_NEAR(g.windowSize().height(), c.window.height(), 1e-9);
    EXPECT_NEAR(g.aspect, c.aspect, 1e-9);
    EXPECT_NEAR(g.minImageWidth, c.minImageWidth, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PinSizeTest,
    testing::Values(SizeCase{"unscaled", {1000, 600}, 2, {500, 334}, 500.0 / 300, 160},
                    SizeCase{"longSideCapped", {4000, 1000}, 2, {700, 209}, 4, 160},
                    SizeCase{"thinKeepsMinimumHeight", {3000, 100}, 1, {700, 124}, 700.0 / 90, 160},
                    SizeCase{"tinyGetsMinimums", {100, 100}, 2, {120, 124}, 4.0 / 3, 120},
                    SizeCase{"exactly700", {1400, 700}, 2, {700, 384}, 2, 160},
                    // The same pixels are twice as large on a scale-1 screen as on a scale-2 one.
                    SizeCase{"scaleOne", {600, 400}, 1, {600, 434}, 1.5, 160},
                    SizeCase{"scaleTwo", {600, 400}, 2, {300, 234}, 1.5, 160},
                    SizeCase{"noScale", {600, 400}, 0, {600, 434}, 1.5, 160}),
    [](const testing::TestParamInfo<SizeCase>& info) { return info.param.name; });

TEST(PinGeometryTest, OpensAtTheTopRightOfTheVisibleFrameInsetBy24)
{
    const PinGeometry g = PinGeometry::forImage({1000, 600}, 2);
    const Platform::Rect frame = g.placed(Platform::Rect(0, 0, 1440, 876));
    EXPECT_EQ(frame, Platform::Rect(1440 - 500 - 24, 876 - 334 - 24, 500, 334));
}

using Zone = PinResizeView::Zone;
using Button = PinResizeView::Button;

TEST(PinResizeViewTest, ZonesAndButtonsInTheirOrder)
{
    const QSizeF s(300, 234); // widget points, y down
    const struct {
        QPointF p;
        Zone zone;
        Button button;
    } cases[] = {
        {{5, 5}, Zone::tl, Button::none},          // the corner, left of the close button
        {{12, 5}, Zone::tl, Button::close},        // inside the close area: the button wins
        {{20, 4}, Zone::top, Button::close},       // 4 points below the top edge
        {{150, 3}, Zone::top, Button::none},       // the thin top band away from the buttons
        {{150, 7}, Zone::none, Button::none},      // below it the title bar moves the pin
        {{150, 20}, Zone::none, Button::none},     // the label: moves the window
        {{300 - 39, 20}, Zone::none, Button::minimize}, // the overlap of minimize and edit
        {{300 - 20, 20}, Zone::none, Button::edit},
        {{295, 5}, Zone::tr, Button::none},
        {{5, 230}, Zone::bl, Button::none},
        {{295, 230}, Zone::br, Button::none},
        {{5, 100}, Zone::left, Button::none},
        {{295, 100}, Zone::right, Button::none},
        {{150, 230}, Zone::bottom, Button::none},
        {{150, 120}, Zone::none, Button::none},    // the image
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PinResizeView::zone(c.p, s), c.zone) << c.p.x() << "," << c.p.y();
        EXPECT_EQ(PinResizeView::button(c.p, s), c.button) << c.p.x() << "," << c.p.y();
    }
}

TEST(PinResizeViewTest, ResizingKeepsTheImageAspectFromEveryCornerAndEdge)
{
    // A pin with an image area of 200 × 100 (aspect 2) at (1000, 100) in root coordinates.
    const QRectF start(1000, 100, 200, 134);
    const double a = 2, m = 160;
    const struct {
        Zone zone;
        QPointF delta;
        QRectF frame;
    } cases[] = {
        // Right edge 60 out: 60 wider, 30 taller; left and bottom edges stay, the bar rises.
        {Zone::right, {60, 0}, {1000, 70, 260, 164}},
        {Zone::left, {-60, 0}, {940, 70, 260, 164}},
        // Top edge 50 up: 50 taller and 100 wider, to the right.
        {Zone::top, {0, -50}, {1000, 50, 300, 184}},
        {Zone::bottom, {0, 50}, {1000, 100, 300, 184}},
        // Corners: the axis that asks for more wins.
        {Zone::br, {10, 80}, {1000, 100, 360, 214}},
        {Zone::bl, {-80, 10}, {920, 100, 280, 174}},
        {Zone::tr, {80, -10}, {1000, 60, 280, 174}},
        {Zone::tl, {-10, -80}, {840, 20, 360, 214}},
        // Below the minimum width the image area holds at m × m / a.
        {Zone::right, {-150, 0}, {1000, 120, 160, 114}},
        {Zone::tl, {150, 150}, {1040, 120, 160, 114}},
    };
    for (const auto& c : cases) {
        const QRectF r = PinResizeView::resized(c.zone, start, c.delta, a, m);
        EXPECT_EQ(r, c.frame) << int(c.zone) << " " << r.x() << "," << r.y() << " " << r.width() << "×" << r.height();
        EXPECT_NEAR((r.height() - 34) * a, r.width(), 1e-9);
    }
}

} // namespace

TEST(PinGeometryTest, APinNoScreenShowsComesBackOntoTheNearestOne)
{
    const QList<PinGeometry::Screen> screens{{QRect(0, 0, 1280, 800), QRect(0, 0, 1280, 760)},
                                             {QRect(1280, 100, 1024, 600), QRect(1280, 100, 1024, 600)}};
    const struct {
        QRect pin;
        std::optional<QPoint> back;
    } cases[] = {
        {QRect(100, 100, 400, 300), std::nullopt},              // on a screen
        {QRect(1200, 700, 400, 300), std::nullopt},             // a corner of it still shows
        {QRect(2108, -400, 614, 358), QPoint(1690, 100)},       // above the right screen
        {QRect(-900, 300, 614, 358), QPoint(0, 300)},           // off the left edge
        {QRect(300, 900, 614, 358), QPoint(300, 402)},          // below, above the panel's room
        {QRect(3000, 900, 614, 358), QPoint(1690, 342)},        // off the right screen's corner
        {QRect(-3000, -3000, 2000, 1000), QPoint(0, 0)},        // larger than the screen: its top left
    };
    for (const auto& c : cases)
        EXPECT_EQ(PinGeometry::broughtBack(c.pin, screens), c.back) << c.pin.x() << "," << c.pin.y();
    EXPECT_EQ(PinGeometry::broughtBack(QRect(5000, 0, 10, 10), {}), std::nullopt) << "no screen to go to";
}
