// What the canvas shows: the selection's handles at their fixed size on screen, and the drawn
// layer, repaired only where edits were and are, matching a layer drawn from scratch.

#include "CanvasFixture.h"

#include "EditorViewModelTestSupport.h"
#include "common/TestSupport.h"

#include <QPainter>
#include <QScreen>

#include <cstdlib>

using EditorViewModelTestSupport::spanning;
using EditorViewModelTestSupport::textAt;

namespace {

class CanvasPaint : public CanvasFixture {
public:
    // A drag whose every move reaches the screen before the next.
    void paintedDrag(Point from, Point to, int steps = 8)
    {
        press(from);
        for (int i = 1; i <= steps; ++i) {
            moveTo({from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps});
            canvas->repaint();
        }
        release(to);
        canvas->repaint();
    }
};

bool isWhite(const QColor& c) { return c.red() > 250 && c.green() > 250 && c.blue() > 250; }

int differingPixels(const QImage& a, const QImage& b, int tolerance = 3)
{
    int differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            for (int shift : {0, 8, 16, 24}) {
                if (std::abs(int((p >> shift) & 0xff) - int((q >> shift) & 0xff)) > tolerance) {
                    ++differing;
                    break;
                }
            }
        }
    }
    return differing;
}

TEST_F(CanvasPaint, TheHandlesAreEightViewPointsWhateverTheZoom)
{
    // A stroke of 3 puts the frame on half points, so its one-point line fills a pixel row.
    const Annotation r = rectangle({100, 100}, {220, 180}, 3);
    for (double zoom : {1.0, 2.0}) {
        SCOPED_TRACE(zoom);
        open({r});
        model->chooseTool(EditorTool::select);
        model->setSelectedID(r.id);
        model->setZoomLevel(zoom);
        const QImage shot = grab();
        const Rect frame = EditorViewModel::visualBounds(r);
        for (const Point& h : AnnotationCanvasView::handlePoints(frame)) {
            const QPointF centre = canvas->widgetPoint(h);
            EXPECT_TRUE(isWhite(shot.pixelColor((centre + QPointF(1.5, 1.5)).toPoint()))) << h.x << ", " << h.y;
            EXPECT_TRUE(isWhite(shot.pixelColor((centre - QPointF(1.5, 1.5)).toPoint()))) << h.x << ", " << h.y;
            EXPECT_FALSE(isWhite(shot.pixelColor((centre + QPointF(0, 7)).toPoint()))) << h.x << ", " << h.y;
        }
        if (zoom == 1) {
            // The frame between the handles is the selection blue.
            const QPointF onEdge = canvas->widgetPoint({frame.minX() + 30, frame.maxY()});
            EXPECT_EQ(shot.pixelColor(int(onEdge.x()), int(onEdge.y())).rgb(), QColor(0x00, 0x7A, 0xFF).rgb());
        }
    }
}

TEST_F(CanvasPaint, ATurnedSelectionTurnsItsFrameAndHandles)
{
    Annotation r = rectangle({120, 100}, {240, 180}, 4);
    r.rotation = 0.5;
    open({r});
    model->chooseTool(EditorTool::select);
    model->setSelectedID(r.id);
    const QImage shot = grab();
    const Rect frame = EditorViewModel::visualBounds(r);
    const Point c = r.rotationCentre();
    const double dx = frame.minX() - c.x, dy = frame.maxY() - c.y;
    const Point turned{c.x + dx * std::cos(0.5) - dy * std::sin(0.5), c.y + dx * std::sin(0.5) + dy * std::cos(0.5)};
    EXPECT_TRUE(isWhite(pixel(shot, turned)));
    EXPECT_FALSE(isWhite(pixel(shot, {frame.minX(), frame.maxY()})));
}

// Each edit repaints only the old and new ink of what changed; the result must be what a
// canvas drawing everything afresh shows.
TEST_F(CanvasPaint, RepairedLayerMatchesAFreshOne)
{
    Annotation highlight = spanning(Kind::highlighter, {40, 120}, {360, 120}, 10);
    highlight.colorHex = QStringLiteral("#FFDC2C");
    highlight.points = {{40, 120}, {200, 130}, {360, 120}};
    Annotation filledBox = rectangle({90, 60}, {200, 200}, 3);
    filledBox.fillStyle = Annotation::FillStyle::hatched;
    Annotation step = spanning(Kind::step, {150, 150}, {150, 150}, 5);
    step.points = {{150, 150}};
    Annotation chip = textAt({210, 250}, QStringLiteral("Chip over"));
    chip.textStyle = Annotation::TextStyle::background;
    const Annotation arrow = spanning(Kind::arrow, {30, 280}, {300, 40}, 5);
    const QList<Annotation> scene{highlight, filledBox, step, chip, arrow};

    struct Edit {
        const char* name;
        std::function<void(CanvasPaint&)> apply;
    };
    const Edit edits[] = {
        {"box moved under the step", [](CanvasPaint& t) { t.drag({95, 65}, {130, 40}); }},
        {"arrow dragged out past the image", [](CanvasPaint& t) { t.drag({165, 160}, {160, 330}); }},
        {"arrow dragged back in", [](CanvasPaint& t) {
             t.drag({165, 160}, {160, 330});
             t.drag({160, 330}, {165, 160});
         }},
        {"chip deleted", [](CanvasPaint& t) {
             t.click({240, 240});
             t.key(Qt::Key_Delete);
         }},
        {"new shape drawn", [](CanvasPaint& t) {
             t.model->chooseTool(EditorTool::ellipse);
             t.drag({250, 60}, {330, 130});
         }},
        // The spotlight's shade covers the bands around the image too.
        {"spotlight drawn with bands around the image", [](CanvasPaint& t) {
             t.drag({165, 160}, {160, 330});
             t.grab();
             t.model->chooseTool(EditorTool::spotlight);
             t.drag({250, 60}, {330, 130});
         }},
        // Painted at every move: the mark that changes is drawn over what lies beneath it.
        {"the step dragged, painted at every move", [](CanvasPaint& t) { t.paintedDrag({150, 150}, {260, 90}); }},
        {"a new arrow drawn over all, painted at every move", [](CanvasPaint& t) {
             t.click({150, 150});
             t.key(Qt::Key_Delete); // steps lie over every other kind
             t.model->chooseTool(EditorTool::arrow);
             t.paintedDrag({20, 20}, {380, 290});
             t.model->chooseTool(EditorTool::select);
             t.paintedDrag({200, 155}, {150, 100}); // and then moved
         }},
        {"that spotlight moved", [](CanvasPaint& t) {
             t.drag({165, 160}, {160, 330});
             t.model->chooseTool(EditorTool::spotlight);
             t.drag({250, 60}, {330, 130});
             t.model->chooseTool(EditorTool::select);
             t.grab();
             t.drag({290, 95}, {240, 140});
         }},
    };
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.name);
        open(scene);
        model->chooseTool(EditorTool::select);
        grab(); // the layer drawn once
        edit.apply(*this);
        model->setSelectedIDs({});
        const QImage repaired = grab();
        const QList<Annotation> after = model->annotations();
        const double zoom = model->zoomLevel();
        const Point pan = model->panOffset();
        const Rect workspace = model->workspace();

        open(after);
        // The same view, not the one an editor opening these would fit.
        model->setZoomLevel(zoom);
        model->setPanOffset(pan);
        ASSERT_EQ(model->workspace(), workspace);
        const QImage fresh = grab();
        EXPECT_EQ(differingPixels(repaired, fresh), 0);
    }
}

// What the screen shows, as the window last painted it (not a fresh rendering).
QImage onScreen(const QWidget& widget)
{
    return widget.screen()->grabWindow(widget.winId()).toImage().convertToFormat(QImage::Format_ARGB32);
}

TEST_F(CanvasPaint, UndoingATurnPaintsTheImageAsItWas)
{
    // Red on the left, blue on the right; square, so turning it changes no size.
    QImage image(300, 300, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QPainter(&image).fillRect(0, 0, 150, 300, Qt::red);
    open({}, image);
    const auto shows = [this](Point content, QColor colour) {
        const QImage shot = onScreen(*canvas);
        const QPoint at = (canvas->widgetPoint(content) * shot.devicePixelRatio()).toPoint();
        return shot.pixelColor(at).rgb() == colour.rgb();
    };
    const Point left{60, 150}, right{240, 150}, top{150, 240}, bottom{150, 60};
    ASSERT_TRUE(TestSupport::waitUntil([&] { return shows(left, Qt::red) && shows(right, Qt::blue); }));
    for (int i = 0; i < 3; ++i)
        model->rotateClockwise();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return shows(bottom, Qt::red) && shows(top, Qt::blue); }));
    model->undo();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return shows(right, Qt::red) && shows(left, Qt::blue); }));
    // Nothing but the image changes in this step: no flag, no size, no annotation.
    model->undo();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return shows(top, Qt::red) && shows(bottom, Qt::blue); }));
    model->redo();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return shows(right, Qt::red) && shows(left, Qt::blue); }));
}

TEST_F(CanvasPaint, AnnotationsReachingOutOfTheImageGrowTheMatte)
{
    const Annotation arrow = spanning(Kind::arrow, {200, 150}, {200, 316}, 4);
    open({arrow});
    const QImage shot = grab();
    // The band above the image, beside the arrow, is the matte.
    EXPECT_EQ(pixel(shot, {100, 305}).rgb(), model->matteColor().rgb());
}

} // namespace
