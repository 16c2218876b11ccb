// Zoom and pan: Ctrl+wheel and pinches zoom about the pointer, wheels and the middle button pan;
// the zoom's percentage is what the canvas draws, whatever crops and turns came before.

#include "CanvasFixture.h"

#include <QApplication>
#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>

namespace {

class CanvasZoom : public CanvasFixture {
protected:
    // The point is in content coordinates and is mapped to the widget at the moment of the call,
    // so zooms and pans made earlier in a test are already in it. Angles are Qt's eighths of a
    // degree, 120 to a usual wheel notch; pixels is the finer delta of a touchpad.
    void wheel(Point at, QPoint angle, QPoint pixels = {}, Qt::KeyboardModifiers modifiers = {},
               Qt::ScrollPhase phase = Qt::NoScrollPhase)
    {
        const QPointF p = canvas->widgetPoint(at);
        QWheelEvent event(p, canvas->mapToGlobal(p), pixels, angle, Qt::NoButton, modifiers, phase, false);
        QApplication::sendEvent(canvas.get(), &event);
    }
    void pinch(Qt::NativeGestureType type, double value, Point at)
    {
        const QPointF p = canvas->widgetPoint(at);
        QNativeGestureEvent event(type, QPointingDevice::primaryPointingDevice(), 2, p, p, canvas->mapToGlobal(p), value, {}, 0);
        QApplication::sendEvent(canvas.get(), &event);
    }
};

// How many pixels wide the image shows along the row through its middle, an edge pixel the
// part of it the image covers; the left edge of the shot is the canvas's own background.
double drawnWidth(const QImage& shot, QPointF middle, QRgb colour)
{
    const int y = int(middle.y());
    const QRgb background = shot.pixel(0, y);
    // Red plays no part, so green and blue together must differ between image and background, or
    // the division below is by zero. On a black background the colour 200, 40, 160 gives a span of
    // 200, and an edge pixel with 20 green and 80 blue counts as 0.5.
    const double span = qGreen(colour) - qGreen(background) + qBlue(colour) - qBlue(background);
    double width = 0;
    for (int x = 0; x < shot.width(); ++x) {
        const QRgb c = shot.pixel(x, y);
        // The clamp holds a pixel to one at most, and keeps a pixel that differs the other way
        // from taking width off the sum.
        width += std::clamp((qGreen(c) - qGreen(background) + qBlue(c) - qBlue(background)) / span, 0.0, 1.0);
    }
    return width;
}

TEST_F(CanvasZoom, ThePercentageIsImagePixelsToScreenPixelsAfterCropsAndTurns)
{
    const QRgb colour = qRgb(200, 40, 160);
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(colour);
    open({}, image);
    struct Step {
        const char* name;
        std::function<void(CanvasZoom&)> apply;
        std::optional<double> percent; // where the step decides it
    };
    // Each step works on the state the one before it left, so their order matters. A percentage is
    // given only at the opening and after Ctrl+1; elsewhere the drawn width alone is the measure.
    const Step steps[] = {
        {"opened", [](CanvasZoom&) {}, 100},
        {"cropped to a quarter, which the fit grows", [](CanvasZoom& t) { t.model->cropImage(Rect(0, 150, 200, 150)); }, std::nullopt},
        {"actual size", [](CanvasZoom& t) { t.key(Qt::Key_1, Qt::ControlModifier, QStringLiteral("1")); }, 100},
        {"fitted again", [](CanvasZoom& t) { t.key(Qt::Key_0, Qt::ControlModifier, QStringLiteral("0")); }, std::nullopt},
        {"the window grown", [](CanvasZoom& t) { t.canvas->resize(648, 448); }, std::nullopt},
        {"turned, now tall", [](CanvasZoom& t) { t.model->rotateClockwise(); }, std::nullopt},
        {"the top cut off", [](CanvasZoom& t) { t.model->cropImage(Rect(0, 0, 150, 100)); }, std::nullopt},
        {"actual size again", [](CanvasZoom& t) { t.key(Qt::Key_1, Qt::ControlModifier, QStringLiteral("1")); }, 100},
        {"undone back to the first crop", [](CanvasZoom& t) {
             // One undo for the top cut and one for the turn, the two edits made since the first
             // crop.
             t.model->undo();
             t.model->undo();
         }, std::nullopt},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.apply(*this);
        const QImage shot = grab();
        // Read afresh in each round, because crops and turns change how many pixels lie across the
        // image.
        const int pixels = model->baseImage().width();
        const double drawn = drawnWidth(shot, canvas->widgetPoint({model->displaySize().width / 2, model->displaySize().height / 2}), colour);
        EXPECT_NEAR(model->trueScale() * pixels, drawn, 1.0) << pixels << " pixels drawn " << drawn << " wide";
        if (step.percent) {
            EXPECT_NEAR(model->trueScale() * 100, *step.percent, 0.5);
        }
    }
}

TEST_F(CanvasZoom, ActualSizeIsPixelExactWhereTheFitIsWithinOnePercentOfIt)
{
    const QRgb colour = qRgb(200, 40, 160);
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(colour);
    // The fit area is 403 × 303: the fit shows the image at 100.75 %.
    open({}, image, {451, 351});
    // The tighter side decides the fit: 403 / 400 = 1.0075 across against 303 / 300 = 1.01 down.
    EXPECT_NEAR(model->trueScale(), 1.0075, 1e-9);
    key(Qt::Key_1, Qt::ControlModifier, QStringLiteral("1"));
    EXPECT_NEAR(model->trueScale(), 1, 1e-12);
    const QImage shot = grab();
    // Staying at the fit would draw 403 pixels, well outside the tolerance of half a pixel.
    EXPECT_NEAR(drawnWidth(shot, canvas->widgetPoint({200, 150}), colour), 400, 0.5);
}

TEST_F(CanvasZoom, CtrlWheelZoomsAboutThePointer)
{
    // Off the image's centre at 200, 150, so a zoom about the centre would move this point and
    // fail the comparison below.
    const Point under{300, 80};
    const QPointF before = canvas->widgetPoint(under);
    wheel(under, {0, 120}, {}, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(model->zoomLevel(), 1.05);
    EXPECT_NEAR(canvas->widgetPoint(under).x(), before.x(), 1e-6);
    EXPECT_NEAR(canvas->widgetPoint(under).y(), before.y(), 1e-6);
    wheel(under, {0, 0}, {0, 100}, Qt::ControlModifier); // a touchpad: 0.0035 a pixel
    // 100 pixels at 0.0035 make a factor of 1.35, applied on top of the 1.05 from the wheel notch.
    EXPECT_NEAR(model->zoomLevel(), 1.05 * 1.35, 1e-9);
}

TEST_F(CanvasZoom, AtTheLimitNothingPilesUpSoTurningBackActsAtOnce)
{
    for (int i = 0; i < 60; ++i)
        wheel({200, 150}, {0, 600}, {}, Qt::ControlModifier);
    // Each event is worth five notches, so the limit is reached long before the sixtieth. Had the
    // surplus been kept, the single notch back would still read 8 instead of 7.6.
    EXPECT_EQ(model->zoomLevel(), 8);
    wheel({200, 150}, {0, -120}, {}, Qt::ControlModifier);
    EXPECT_NEAR(model->zoomLevel(), 8 * 0.95, 1e-9);
}

TEST_F(CanvasZoom, PinchesZoomAndASlowOneSticksAtOneFirst)
{
    pinch(Qt::BeginNativeGesture, 0, {200, 150});
    pinch(Qt::ZoomNativeGesture, 0.004, {200, 150});
    EXPECT_EQ(model->zoomLevel(), 1); // still within the snap
    pinch(Qt::ZoomNativeGesture, 0.008, {200, 150});
    // The second increment alone would stay below 1.01. Passing it shows that the 0.004 hidden by
    // the snap was kept and added, for about 1.012.
    EXPECT_GT(model->zoomLevel(), 1.01);
    pinch(Qt::EndNativeGesture, 0, {200, 150});
}

TEST_F(CanvasZoom, WheelsPanAPixelAPixelOrFourteenPointsALine)
{
    model->setZoomLevel(2);
    const Point start = model->panOffset();
    wheel({200, 150}, {0, 0}, {10, 20});
    // At a view scale of 2, 10 and 20 widget pixels are 5 and 10 content points. The signs differ
    // because content y runs upwards while widget y runs downwards.
    EXPECT_NEAR(model->panOffset().x, start.x - 5, 1e-9);
    EXPECT_NEAR(model->panOffset().y, start.y + 10, 1e-9);
    wheel({200, 150}, {0, -120});
    // One notch is one line: 14 points on screen, 7 in the content at this scale.
    EXPECT_NEAR(model->panOffset().y, start.y + 10 - 7, 1e-9);
}

TEST_F(CanvasZoom, TheMiddleButtonPansWithAnyTool)
{
    model->chooseTool(EditorTool::rectangle);
    model->setZoomLevel(2);
    const Point start = model->panOffset();
    const QPointF at = canvas->widgetPoint({200, 150});
    send(QEvent::MouseButtonPress, at, Qt::MiddleButton, {});
    EXPECT_EQ(canvas->cursor().shape(), Qt::ClosedHandCursor);
    send(QEvent::MouseMove, at + QPointF(20, 40), Qt::NoButton, {});
    send(QEvent::MouseButtonRelease, at + QPointF(20, 40), Qt::MiddleButton, {});
    EXPECT_NEAR(model->panOffset().x, start.x - 10, 1e-9);
    EXPECT_NEAR(model->panOffset().y, start.y + 20, 1e-9);
    // The rectangle tool is chosen, so a drag that reached it would have left an annotation.
    EXPECT_TRUE(model->annotations().isEmpty());
}

} // namespace
