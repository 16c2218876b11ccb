/*
 * Paints the canvas colour and the shadowed paper beneath a child canvas that covers the whole
 * area. The paper's place is not stored: each repaint works it out from the model's workspace and
 * annotations, and the model's signals trigger those repaints.
 */
#include "Editor/Window/EditorCanvasArea.h"

#include "DesignSystem/Theme.h"
#include "Editor/AnnotationFlattener.h"
#include "Editor/Canvas/AnnotationCanvasView.h"
#include "Editor/EditorViewModel.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

EditorCanvasArea::EditorCanvasArea(EditorViewModel& model, QWidget* parent)
    : QWidget(parent), m_vm(model), m_canvas(new AnnotationCanvasView(model, this))
{
    // Holds because paintEvent() first fills the whole widget.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_canvas->setGeometry(rect());
    // The paper follows the camera and the annotations.
    const auto repaint = [this] { update(); };
    connect(&model, &EditorViewModel::annotationsChanged, this, repaint);
    connect(&model, &EditorViewModel::fitScaleChanged, this, repaint);
    connect(&model, &EditorViewModel::zoomLevelChanged, this, repaint);
    connect(&model, &EditorViewModel::panOffsetChanged, this, repaint);
    connect(&model, &EditorViewModel::displaySizeChanged, this, repaint);
}

QRectF EditorCanvasArea::paperRect() const
{
    const Platform::Rect w = m_vm.workspace();
    // Avoids dividing by zero; the empty result makes paintEvent() stop after the background.
    if (w.width() <= 0)
        return {};
    // Screen points per image point, as the canvas shows them.
    const double k = width() / w.width();
    const Platform::Rect c = AnnotationFlattener::contentRect(m_vm.displaySize(), m_vm.annotations());
    // The model's y runs up and the widget's down, so the top is measured from the upper edges.
    // With k = 2, a workspace from x = -50 with its top at 350 and content from x = 0 with its top
    // at 300 put the paper at (100, 100).
    return {(c.minX() - w.minX()) * k, (w.maxY() - c.maxY()) * k, c.width() * k, c.height() * k};
}

void EditorCanvasArea::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::Colors::canvas().current());
    const QRectF paper = paperRect();
    if (paper.isEmpty())
        return;
    painter.setRenderHint(QPainter::Antialiasing);
    // A soft shadow of stacked, ever wider and fainter outlines: no blur per repaint.
    const Theme::ShadowStyle& shadow = Theme::Shadow::soft();
    // At least one step, since the count is a divisor below.
    const int steps = std::max(1, int(shadow.radius / 2));
    QColor tint = shadow.color;
    const double alpha = shadow.color.alphaF() / steps * 1.6;
    for (int i = steps; i >= 1; --i) {
        // Radius 8 gives 4 steps: the first outline grows by 4 at a quarter of the alpha, the last
        // by 1 at all of it.
        const double grow = shadow.radius * i / steps / 2;
        tint.setAlphaF(alpha * (1.0 - double(i - 1) / steps));
        QPainterPath path;
        path.addRoundedRect(paper.translated(shadow.x, shadow.y).adjusted(-grow, -grow, grow, grow), paperRadius + grow,
                            paperRadius + grow);
        painter.fillPath(path, tint);
    }
    QPainterPath path;
    path.addRoundedRect(paper, paperRadius, paperRadius);
    // Covers the shadow's middle. The fill matches the background, so only the shadow sets the
    // paper apart.
    painter.fillPath(path, Theme::Colors::canvas().current());
}

void EditorCanvasArea::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The canvas is in no layout, so its size is set by hand.
    m_canvas->setGeometry(rect());
}
