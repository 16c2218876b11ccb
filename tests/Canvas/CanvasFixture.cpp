/*
 * Drives a real, shown canvas with synthetic Qt events so that tests can work in content
 * coordinates. open() builds a fresh model and a canvas on it; the mouse helpers turn content
 * points into widget positions and go through send(), which remembers the held buttons and the
 * pressed widget from one event to the next. Events are delivered synchronously, so a test can
 * check the model as soon as a call returns.
 */
#include "CanvasFixture.h"

#include "EditorTestSupport.h"
#include "EditorViewModelTestSupport.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>

using namespace EditorViewModelTestSupport;

void CanvasFixture::SetUp()
{
    registerDefaults();
    EditorTestSupport::useTestFont();
    open();
}

void CanvasFixture::TearDown()
{
    canvas.reset();
    model.reset();
}

void CanvasFixture::open(const QList<Annotation>& annotations, const QImage& image, QSize canvasSize)
{
    // The old canvas goes before the assignment below destroys the model it was built on;
    // TearDown() keeps the same order.
    canvas.reset();
    CaptureResult result = capture(QSize(400, 300));
    if (!image.isNull())
        result.image = image;
    // Taken after the image is replaced, so that display points and pixels stay one to one
    // whatever size the picture has.
    const Platform::Size display(result.image.width(), result.image.height());
    model = std::make_unique<EditorViewModel>(result, display, annotations, recognition.services());
    canvas = std::make_unique<AnnotationCanvasView>(*model);
    canvas->resize(canvasSize);
    canvas->show();
    canvas->activateWindow();
    // A failed ASSERT returns from open() alone; a caller that must stop too wraps the call in
    // ASSERT_NO_FATAL_FAILURE.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(canvas.get()));
    ASSERT_TRUE(QTest::qWaitForWindowActive(canvas.get()));
}

QPoint CanvasFixture::at(Point content) const { return canvas->widgetPoint(content).toPoint(); }

void CanvasFixture::send(QEvent::Type type, QPointF position, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    QWidget* target = pressedWidget;
    if (!target) {
        target = canvas->childAt(position.toPoint());
        if (!target)
            target = canvas.get();
    }
    // Updated before the event is built, since Qt counts a button in buttons() on its press and no
    // longer on its release.
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick)
        held |= button;
    else if (type == QEvent::MouseButtonRelease)
        held &= ~Qt::MouseButtons(button);
    // Only the child's integer offset is mapped, so the fraction of the position survives: for a
    // child at (100, 50), (120.5, 60) becomes (20.5, 10).
    const QPointF local = target == canvas.get() ? position : QPointF(target->mapFrom(canvas.get(), QPoint(0, 0))) + position;
    QMouseEvent event(type, local, QPointF(canvas->mapToGlobal(position)), button, held, modifiers);
    QApplication::sendEvent(target, &event);
    // With two buttons held, releasing one keeps the target; it is dropped with the last.
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick)
        pressedWidget = target;
    else if (type == QEvent::MouseButtonRelease && held == Qt::NoButton)
        pressedWidget = nullptr;
}

void CanvasFixture::press(Point p, Qt::KeyboardModifiers modifiers)
{
    pressedWidget = nullptr;
    send(QEvent::MouseButtonPress, canvas->widgetPoint(p), Qt::LeftButton, modifiers);
}

void CanvasFixture::moveTo(Point p, Qt::KeyboardModifiers modifiers)
{
    send(QEvent::MouseMove, canvas->widgetPoint(p), Qt::NoButton, modifiers);
}

void CanvasFixture::release(Point p, Qt::KeyboardModifiers modifiers)
{
    send(QEvent::MouseButtonRelease, canvas->widgetPoint(p), Qt::LeftButton, modifiers);
}

void CanvasFixture::doubleClick(Point p)
{
    press(p);
    release(p);
    send(QEvent::MouseButtonDblClick, canvas->widgetPoint(p), Qt::LeftButton, {});
    release(p);
}

void CanvasFixture::drag(Point from, Point to, Qt::KeyboardModifiers modifiers, int steps)
{
    press(from, modifiers);
    // The last step lands exactly on `to`: (50, 50) to (150, 120) in four steps passes (75, 67.5),
    // (100, 85) and (125, 102.5).
    for (int i = 1; i <= steps; ++i)
        moveTo({from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps}, modifiers);
    release(to, modifiers);
}

void CanvasFixture::click(Point p, Qt::KeyboardModifiers modifiers)
{
    press(p, modifiers);
    release(p, modifiers);
}

void CanvasFixture::hover(Point p, Qt::KeyboardModifiers modifiers)
{
    const QPointF local = canvas->widgetPoint(p);
    QCursor::setPos(canvas->mapToGlobal(local.toPoint()));
    pressedWidget = nullptr;
    send(QEvent::MouseMove, local, Qt::NoButton, modifiers);
}

void CanvasFixture::key(int code, Qt::KeyboardModifiers modifiers, const QString& text, bool autoRepeat, ulong timestamp)
{
    QWidget* target = canvas->inlineEditor() ? static_cast<QWidget*>(canvas->inlineEditor()) : canvas.get();
    QKeyEvent press(QEvent::KeyPress, code, modifiers, text, autoRepeat);
    press.setTimestamp(timestamp);
    QApplication::sendEvent(target, &press);
}

void CanvasFixture::keyRelease(int code, Qt::KeyboardModifiers modifiers, bool autoRepeat)
{
    QWidget* target = canvas->inlineEditor() ? static_cast<QWidget*>(canvas->inlineEditor()) : canvas.get();
    QKeyEvent release(QEvent::KeyRelease, code, modifiers, QString(), autoRepeat);
    QApplication::sendEvent(target, &release);
}

void CanvasFixture::type(const QString& text)
{
    // A letter's key code ignores its case, which travels in the text: b and B both send Key_B,
    // without Shift.
    for (QChar c : text)
        key(c.isLetter() ? Qt::Key_A + (c.toLower().unicode() - u'a') : c.unicode(), {}, QString(c));
}

QImage CanvasFixture::grab() const { return canvas->grab().toImage().convertToFormat(QImage::Format_ARGB32); }

QColor CanvasFixture::pixel(const QImage& shot, Point content) const
{
    // Widget points times the ratio give pixels: content (10, 10) of the default canvas is widget
    // (34, 314), so pixel (68, 628) at ratio 2.
    const QPointF p = canvas->widgetPoint(content) * shot.devicePixelRatio();
    return shot.pixelColor(int(p.x()), int(p.y()));
}

std::optional<Annotation> CanvasFixture::find(const QUuid& id) const
{
    for (const Annotation& a : model->annotations()) {
        if (a.id == id)
            return a;
    }
    return std::nullopt;
}

Annotation rectangle(Platform::Point from, Platform::Point to, double lineWidth)
{
    return spanning(Annotation::Kind::rectangle, from, to, lineWidth);
}
