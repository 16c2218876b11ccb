// Zoom and pan without a tool: Space-drag and middle-button drag pan, the wheel pans (pixel
// deltas one for one, wheel notches a line of 14 points each), Ctrl+wheel and pinches zoom
// about the pointer. The camera belongs to the model, which keeps it within its limits.

#include "Editor/Canvas/AnnotationCanvasView.h"

#include <QNativeGestureEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

using Platform::Point;

namespace {

constexpr double kMinZoom = 0.25;
constexpr double kMaxZoom = 8;
constexpr double kPreciseZoomPerUnit = 0.0035;
constexpr double kLineZoomPerUnit = 0.05;
constexpr double kLinePan = 14; // points per wheel line
constexpr double kDegreesPerNotch = 15;

} // namespace

void AnnotationCanvasView::beginPan(QPointF windowPoint)
{
    m_panLastWindowPoint = windowPoint;
    applyCursor(Qt::ClosedHandCursor);
}

void AnnotationCanvasView::panStep(QPointF windowPoint)
{
    const double scale = viewScale();
    const QPointF d = windowPoint - *m_panLastWindowPoint;
    m_panLastWindowPoint = windowPoint;
    const Point pan = m_vm.panOffset();
    // Window points run down, content points up.
    m_vm.setPanOffset({pan.x - d.x() / scale, pan.y + d.y() / scale});
}

void AnnotationCanvasView::endPan()
{
    m_panLastWindowPoint.reset();
    if (m_spaceHeld)
        applyCursor(Qt::OpenHandCursor);
    else
        applyCursor(toolCursor());
}

void AnnotationCanvasView::zoomCanvas(double factor, QPointF widgetPosition)
{
    if (factor <= 0.2 || factor >= 5)
        return;
    m_pendingZoomFactor *= factor;
    double target = std::clamp(m_vm.zoomLevel() * m_pendingZoomFactor, kMinZoom, kMaxZoom);
    if (std::abs(target - 1) < 0.01)
        target = 1;
    if (std::abs(target - m_vm.zoomLevel()) > 0.0001) {
        m_pendingZoomFactor = 1;
        const Point logical = unclampedLocation(widgetPosition);
        m_vm.anchoredZoom(target, logical, {widgetPosition.x(), height() - widgetPosition.y()});
    } else if (std::abs(target - 1) > 0.0001) {
        // Nothing piles up at the ends of the range; near 1 a slow pinch gathers enough to
        // leave the snap.
        m_pendingZoomFactor = 1;
    }
}

void AnnotationCanvasView::wheelEvent(QWheelEvent* event)
{
    m_modifiers = event->modifiers();
    event->accept();
    const bool momentum = event->phase() == Qt::ScrollMomentum;
    const bool precise = !event->pixelDelta().isNull();
    // Pixels from a touchpad, lines from a wheel.
    const QPointF delta = precise ? QPointF(event->pixelDelta()) : QPointF(event->angleDelta()) / 8.0 / kDegreesPerNotch;
    const bool command = event->modifiers() & Qt::ControlModifier;
    if (momentum && m_scrollGestureZooms)
        return;
    if (!momentum) {
        m_scrollGestureZooms = command;
        m_scrollGestureScrubs = !command && m_vm.tool() == EditorTool::measure && !m_heldMeasureKeys.isEmpty();
        if (event->phase() == Qt::ScrollBegin)
            m_pendingZoomFactor = 1;
    }
    if (command && !momentum) {
        zoomCanvas(1 + delta.y() * (precise ? kPreciseZoomPerUnit : kLineZoomPerUnit), event->position());
        return;
    }
    if (m_scrollGestureScrubs) {
        if (!momentum)
            scrubMeasure(delta.y() / (precise ? 25 : 1));
        return;
    }
    if (m_pinchActive)
        return;
    const double m = precise ? 1 : kLinePan;
    const double scale = viewScale();
    const Point pan = m_vm.panOffset();
    m_vm.setPanOffset({pan.x - delta.x() * m / scale, pan.y + delta.y() * m / scale});
}

bool AnnotationCanvasView::nativeGesture(QNativeGestureEvent* event)
{
    switch (event->gestureType()) {
    case Qt::BeginNativeGesture:
        m_pinchActive = true;
        m_pendingZoomFactor = 1;
        return true;
    case Qt::EndNativeGesture:
        m_pinchActive = false;
        redraw(); // the image at full quality again
        return true;
    case Qt::ZoomNativeGesture:
        zoomCanvas(1 + event->value(), event->position());
        return true;
    default:
        return false;
    }
}
