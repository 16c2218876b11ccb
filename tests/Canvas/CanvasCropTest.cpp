// Crop by hand: the pending rectangle drawn, resized by its handles and edges, moved, a new one
// dropped when too small, and applied by Return or a double click inside it.

#include "CanvasFixture.h"

namespace {

class CanvasCrop : public CanvasFixture {
protected:
    void SetUp() override
    {
        CanvasFixture::SetUp();
        model->chooseTool(EditorTool::crop);
    }
};

TEST_F(CanvasCrop, AHandleDraggedByHandThenReturnCropsTheImage)
{
    ASSERT_EQ(model->cropRect(), Rect(0, 0, 400, 300));
    drag({0, 300}, {50, 250}); // the top-left handle
    EXPECT_EQ(model->cropRect(), Rect(50, 0, 350, 250));
    drag({400, 0}, {500, -40}); // the bottom-right one, held at the image edge
    EXPECT_EQ(model->cropRect(), Rect(50, 0, 350, 250));
    key(Qt::Key_Return);
    EXPECT_EQ(model->displaySize(), Platform::Size(350, 250));
    EXPECT_EQ(model->baseImage().size(), QSize(350, 250));
    EXPECT_FALSE(model->cropRect());
    EXPECT_EQ(model->tool(), EditorTool::select);
}

TEST_F(CanvasCrop, AHandleNeverBringsItsSideCloserThanFourPoints)
{
    drag({0, 300}, {398, 2});
    EXPECT_EQ(model->cropRect(), Rect(396, 0, 4, 4));
}

TEST_F(CanvasCrop, DraggingInsideMovesTheRectangleAndItSlidesAlongTheEdges)
{
    model->setCropRect(Rect(100, 100, 100, 80));
    drag({150, 140}, {170, 150});
    EXPECT_EQ(model->cropRect(), Rect(120, 110, 100, 80));
    drag({150, 140}, {400, 140});
    EXPECT_EQ(model->cropRect(), Rect(300, 110, 100, 80));
}

TEST_F(CanvasCrop, APressOutsideDrawsANewRectangleAndOneTooSmallKeepsTheOld)
{
    model->setCropRect(Rect(100, 100, 100, 80));
    drag({20, 20}, {80, 60});
    EXPECT_EQ(model->cropRect(), Rect(20, 20, 60, 40));
    click({300, 250});
    EXPECT_EQ(model->cropRect(), Rect(20, 20, 60, 40));
    drag({300, 250}, {302, 200}); // under 4 points wide
    EXPECT_EQ(model->cropRect(), Rect(20, 20, 60, 40));
    drag({300, 250}, {304, 246}); // exactly 4 stays
    EXPECT_EQ(model->cropRect(), Rect(300, 246, 4, 4));
    // With no rectangle to go back to, a click leaves none.
    model->setCropRect(std::nullopt);
    click({200, 150});
    EXPECT_FALSE(model->cropRect());
}

TEST_F(CanvasCrop, AnEdgeDraggedAnywhereAlongItMovesAsItsHandleWould)
{
    // Away from every handle, on the border or just off it (the reach is 9 points here).
    const struct {
        const char* name;
        Point from;
        Point to;
        Rect expected;
    } cases[] = {
        {"top, just outside", {120, 186}, {120, 210}, Rect(100, 100, 100, 110)},
        {"right, on the border", {200, 112}, {230, 112}, Rect(100, 100, 130, 80)},
        {"bottom, just inside", {175, 104}, {175, 120}, Rect(100, 120, 100, 60)},
        {"left, just outside", {93, 165}, {60, 165}, Rect(60, 100, 140, 80)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        model->setCropRect(Rect(100, 100, 100, 80));
        drag(c.from, c.to);
        EXPECT_EQ(model->cropRect(), c.expected);
    }
    // Further off, a press starts a new rectangle.
    model->setCropRect(Rect(100, 100, 100, 80));
    drag({120, 195}, {160, 240});
    EXPECT_EQ(model->cropRect(), Rect(120, 195, 40, 45));
}

TEST_F(CanvasCrop, AThinRectangleMovesFromWhereItsEdgeBandsMeetAndResizesFromOutside)
{
    // 10 points tall or wide, under the two reaches of 9 points.
    const struct {
        const char* name;
        Rect rect;
        Point from;
        Point to;
        Rect expected;
    } cases[] = {
        {"a 10-point strip, pressed in its middle", Rect(100, 100, 200, 10), {200, 105}, {220, 135}, Rect(120, 130, 200, 10)},
        {"the same, pressed by its top edge, inside", Rect(100, 100, 200, 10), {150, 108}, {170, 138}, Rect(120, 130, 200, 10)},
        {"the same, pressed near its left end: that end", Rect(100, 100, 200, 10), {102, 105}, {80, 105}, Rect(80, 100, 220, 10)},
        {"the same, pressed just above it: the top edge", Rect(100, 100, 200, 10), {200, 113}, {200, 140}, Rect(100, 100, 200, 40)},
        {"a 10-point column, pressed in its middle", Rect(100, 50, 10, 200), {105, 150}, {135, 170}, Rect(130, 70, 10, 200)},
        {"a 10-point square", Rect(100, 100, 10, 10), {105, 105}, {150, 150}, Rect(145, 145, 10, 10)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        model->setCropRect(c.rect);
        drag(c.from, c.to);
        EXPECT_EQ(model->cropRect(), c.expected);
    }
}

TEST_F(CanvasCrop, ADoubleClickInsideAppliesItAndOutsideStartsAgain)
{
    model->setCropRect(Rect(100, 100, 100, 80));
    doubleClick({20, 20});
    EXPECT_EQ(model->displaySize(), Platform::Size(400, 300));
    model->setCropRect(Rect(100, 100, 100, 80));
    doubleClick({150, 140});
    EXPECT_EQ(model->displaySize(), Platform::Size(100, 80));
    EXPECT_EQ(model->tool(), EditorTool::select);
}

TEST_F(CanvasCrop, TheShadeDarkensOnlyTheImageOutsideTheRectangle)
{
    const QImage before = grab();
    model->setCropRect(Rect(100.5, 100.5, 100, 80)); // the border on whole pixels
    const QImage shaded = grab();
    EXPECT_EQ(pixel(shaded, {150, 140}), pixel(before, {150, 140}));
    EXPECT_LT(pixel(shaded, {50, 50}).lightness(), pixel(before, {50, 50}).lightness() * 0.6);
    // The border is white.
    EXPECT_EQ(pixel(shaded, {150, 100.5}).rgb(), QColor(Qt::white).rgb());
}

} // namespace
