#pragma once

#include "Platform/Rect.h"

#include <QWidget>

class AnnotationCanvasView;
class EditorViewModel;

// The area between the editor's bars: the canvas colour, the paper the picture lies on (the
// image grown to take in every annotation, with rounded corners and a soft shadow) and the
// canvas over the whole area, which lays the image out and takes all its input.
class EditorCanvasArea : public QWidget {
    Q_OBJECT
public:
    explicit EditorCanvasArea(EditorViewModel& model, QWidget* parent = nullptr);

    AnnotationCanvasView& canvas() const { return *m_canvas; }

    // Where the paper lies in this widget (y down).
    QRectF paperRect() const;

    static constexpr double paperRadius = 6;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    EditorViewModel& m_vm;
    AnnotationCanvasView* m_canvas;
};
