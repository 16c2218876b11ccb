// The ruler over a synthetic image: white between black bars. Held keys measure the run under
// the pointer, a click keeps it, scrolling stretches it edge by edge; a drag draws a ruler whose
// ends snap to the bars' edges.

#include "CanvasFixture.h"

#include "Platform/DefaultsStore.h"
#include "Platform/Services.h"
#include "Settings/PreferenceKeys.h"

#include <QApplication>
#include <QPainter>
#include <QWheelEvent>

namespace {

// White, with black bars in columns 100-109 and 300-309 and rows 50-59 and 250-259 (rows count
// from the top, as pixels do).
QImage bars()
{
    QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    for (int x : {100, 300})
        painter.fillRect(x, 0, 10, 300, Qt::black);
    for (int y : {50, 250})
        painter.fillRect(0, y, 400, 10, Qt::black);
    return image;
}

class CanvasMeasure : public CanvasFixture {
protected:
    void SetUp() override
    {
        CanvasFixture::SetUp();
        open({}, bars());
        model->chooseTool(EditorTool::measure);
    }
    void wheel(QPoint angle, QPoint pixels = {})
    {
        const QPointF at = canvas->widgetPoint({200, 150});
        QWheelEvent event(at, canvas->mapToGlobal(at), pixels, angle, Qt::NoButton, {}, Qt::NoScrollPhase, false);
        QApplication::sendEvent(canvas.get(), &event);
    }
    // Keeps the live ruler with a click and returns it.
    std::optional<Annotation> keptRuler(Point at = {200, 150})
    {
        const qsizetype before = model->annotations().size();
        click(at);
        if (model->annotations().size() == before)
            return std::nullopt;
        return model->annotations().last();
    }
};

TEST_F(CanvasMeasure, AHeldKeyMeasuresTheRunUnderThePointerAndAClickKeepsIt)
{
    hover({200, 150});
    key(Qt::Key_Right);
    const auto horizontal = keptRuler();
    ASSERT_TRUE(horizontal);
    EXPECT_EQ(horizontal->kind, Kind::measure);
    EXPECT_EQ(horizontal->points, (QList<Point>{{110, 150}, {300, 150}}));
    EXPECT_EQ(horizontal->text, QStringLiteral("190px"));
    EXPECT_TRUE(model->selectedIDs().isEmpty());

    key(Qt::Key_Up); // the key pressed last wins
    const auto vertical = keptRuler();
    ASSERT_TRUE(vertical);
    EXPECT_EQ(vertical->points, (QList<Point>{{200, 240}, {200, 50}}));
    keyRelease(Qt::Key_Up);
    EXPECT_EQ(keptRuler()->points, horizontal->points);
    EXPECT_EQ(model->annotations().size(), 3);
}

TEST_F(CanvasMeasure, ScrollingStretchesTheRulerToTheNextEdgeAndBack)
{
    hover({200, 150});
    key(Qt::Key_2, {}, QStringLiteral("2")); // horizontal too
    wheel({0, 120}); // one notch: one edge outward
    EXPECT_EQ(keptRuler()->points.last(), Point(310, 150));
    wheel({0, -240}, {0, -50}); // precise: two steps in, back to the bar and no further
    EXPECT_EQ(keptRuler()->points.last(), Point(300, 150));
}

TEST_F(CanvasMeasure, PTogglesTheUnitWhileAKeyIsHeldAndChoosesPixelateOtherwise)
{
    hover({200, 150});
    key(Qt::Key_Right);
    key(Qt::Key_P, {}, QStringLiteral("p"));
    EXPECT_EQ(Platform::services().get<Platform::DefaultsStore>().string(PreferenceKeys::measureUnit), QStringLiteral("pt"));
    EXPECT_EQ(keptRuler()->text, QStringLiteral("190pt"));
    keyRelease(Qt::Key_Right);
    key(Qt::Key_P, {}, QStringLiteral("p"));
    EXPECT_EQ(model->tool(), EditorTool::pixelate);
}

TEST_F(CanvasMeasure, ADraggedRulerSnapsToTheNearestEdgesUnlessCtrlIsHeld)
{
    drag({113, 150}, {296, 152});
    ASSERT_EQ(model->annotations().size(), 1);
    EXPECT_EQ(annotation(0).points, (QList<Point>{{110, 150}, {300, 150}}));
    EXPECT_EQ(annotation(0).text, QStringLiteral("190px"));
    EXPECT_EQ(model->selectedID(), annotation(0).id);

    // 30 across and 31 up: a vertical ruler through the press point.
    model->setSelectedIDs({});
    drag({150, 200}, {180, 231}, {}, 1);
    ASSERT_EQ(model->annotations().size(), 2);
    EXPECT_EQ(annotation(1).points, (QList<Point>{{150, 200}, {150, 231}}));

    model->setSelectedIDs({});
    drag({113, 200}, {296, 202}, Qt::ControlModifier);
    ASSERT_EQ(model->annotations().size(), 3);
    EXPECT_EQ(annotation(2).points, (QList<Point>{{113, 200}, {296, 200}}));
}

TEST_F(CanvasMeasure, AShortDragLeavesNothingAndAPressOnARulerMovesIt)
{
    drag({200, 150}, {202, 150});
    EXPECT_TRUE(model->annotations().isEmpty());
    drag({113, 150}, {296, 150});
    const Annotation ruler = annotation(0);
    model->setSelectedIDs({});
    drag({200, 150}, {200, 170});
    ASSERT_EQ(model->annotations().size(), 1);
    EXPECT_EQ(annotation(0).points.first(), Point(110, 170));
    EXPECT_EQ(model->selectedID(), ruler.id);
}

TEST_F(CanvasMeasure, AnEndOfAHorizontalRulerMovesAlongItsLineAndSnaps)
{
    drag({113, 150}, {296, 150});
    ASSERT_EQ(model->selectedID(), annotation(0).id);
    drag({300, 150}, {308, 190}); // diagonally, near the right bar's far edge
    EXPECT_EQ(annotation(0).points, (QList<Point>{{110, 150}, {310, 150}}));
    EXPECT_EQ(annotation(0).text, QStringLiteral("200px"));
}

TEST_F(CanvasMeasure, LeavingTheRulerForgetsTheHeldKeys)
{
    hover({200, 150});
    key(Qt::Key_Right);
    model->chooseTool(EditorTool::select);
    model->chooseTool(EditorTool::measure);
    EXPECT_FALSE(keptRuler());
}

} // namespace
