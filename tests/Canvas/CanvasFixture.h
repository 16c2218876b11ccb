#pragma once

#include "Editor/Canvas/AnnotationCanvasView.h"
#include "Editor/EditorViewModel.h"
#include "FakeRecognition.h"

#include <QEvent>
#include <QImage>
#include <QPoint>
#include <QPointer>

#include <gtest/gtest.h>

#include <memory>

// A canvas on an editor of a 400 × 300 image, shown at one view point per content point: the
// canvas is 448 × 348, so content (x, y) lies at widget (x + 24, 324 - y).
class CanvasFixture : public testing::Test {
public:
    using Point = Platform::Point;
    using Rect = Platform::Rect;
    using Kind = Annotation::Kind;

    void SetUp() override;
    void TearDown() override;

    // A fresh editor and canvas; `image` replaces the default capture.
    void open(const QList<Annotation>& annotations = {}, const QImage& image = {}, QSize canvasSize = {448, 348});

    QPoint at(Point content) const;
    // Mouse events at exact positions, delivered as the window would: to the child under the
    // press (the text editor), passed up when it declines, and to the pressed widget until the
    // release.
    void send(QEvent::Type type, QPointF canvasPosition, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    void press(Point p, Qt::KeyboardModifiers modifiers = {});
    void moveTo(Point p, Qt::KeyboardModifiers modifiers = {});
    void release(Point p, Qt::KeyboardModifiers modifiers = {});
    void doubleClick(Point p);
    // Press, a few moves along the way, release.
    void drag(Point from, Point to, Qt::KeyboardModifiers modifiers = {}, int steps = 4);
    void click(Point p, Qt::KeyboardModifiers modifiers = {});
    // Pointer movement without a button, with the pointer really there.
    void hover(Point p, Qt::KeyboardModifiers modifiers = {});
    void key(int key, Qt::KeyboardModifiers modifiers = {}, const QString& text = {}, bool autoRepeat = false,
             ulong timestamp = 0);
    void keyRelease(int key, Qt::KeyboardModifiers modifiers = {}, bool autoRepeat = false);
    void type(const QString& text);

    // What the canvas shows, and one pixel of it at a content point.
    QImage grab() const;
    QColor pixel(const QImage& shot, Point content) const;

    Annotation annotation(qsizetype index) const { return model->annotations().at(index); }
    std::optional<Annotation> find(const QUuid& id) const;

    QPointer<QWidget> pressedWidget;
    Qt::MouseButtons held;
    FakeRecognition recognition;
    std::unique_ptr<EditorViewModel> model;
    std::unique_ptr<AnnotationCanvasView> canvas;
};

// A rectangle annotation from corner to corner.
Annotation rectangle(Platform::Point from, Platform::Point to, double lineWidth = 4);
