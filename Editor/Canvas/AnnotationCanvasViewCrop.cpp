// Crop by hand: the pending rectangle (the model's cropRect, image points) is drawn, moved and
// resized by eight handles or anywhere along its edges, and applied by a double click inside it
// or by Return.

#include "Editor/Canvas/AnnotationCanvasView.h"

#include "Editor/Canvas/CanvasHandleStyle.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

using Platform::Point;
using Platform::Rect;
using Platform::Size;

namespace {

constexpr double kHandleReach = 9;  // image points, at a fitted scale above 1
constexpr double kSmallestSide = 4; // a rectangle with a shorter side is dropped on release
constexpr double kHandleSide = 8;   // image points: crop handles zoom with the image

Rect spanned(Point a, Point b) { return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(a.x - b.x), std::abs(a.y - b.y)}; }

} // namespace

std::optional<int> AnnotationCanvasView::cropHandleIndex(Point p, const Rect& r) const
{
    const double fit = m_vm.fitScale();
    const double reach = fit > 1 ? kHandleReach : kHandleReach / std::max(fit, 0.0001);
    // Inside a rectangle too thin for its two edge bands, where they meet, neither edge of that
    // pair takes the press: it moves the rectangle.
    const bool inside = r.contains(p);
    const bool betweenX = inside && p.x - r.minX() < reach && r.maxX() - p.x < reach;
    const bool betweenY = inside && p.y - r.minY() < reach && r.maxY() - p.y < reach;
    // Corners move both pairs of edges, the middle handles one.
    const auto blocked = [&](int handle) {
        const bool movesX = handle < 4 || handle == 5 || handle == 7;
        const bool movesY = handle < 4 || handle == 4 || handle == 6;
        return (movesX && betweenX) || (movesY && betweenY);
    };
    const QList<Point> handles = handlePoints(r);
    for (int i = 0; i < handles.size(); ++i) {
        if (!blocked(i) && std::hypot(p.x - handles[i].x, p.y - handles[i].y) < reach)
            return i;
    }
    // Anywhere along an edge it moves as its middle handle would: a press that just misses the
    // border must not start a new rectangle.
    const struct {
        int handle;
        Point from;
        Point to;
    } edges[] = {{4, {r.minX(), r.maxY()}, {r.maxX(), r.maxY()}},
                 {5, {r.maxX(), r.minY()}, {r.maxX(), r.maxY()}},
                 {6, {r.minX(), r.minY()}, {r.maxX(), r.minY()}},
                 {7, {r.minX(), r.minY()}, {r.minX(), r.maxY()}}};
    for (const auto& edge : edges) {
        if (!blocked(edge.handle) && EditorViewModel::distanceToSegment(p, edge.from, edge.to) < reach)
            return edge.handle;
    }
    return std::nullopt;
}

void AnnotationCanvasView::cropPress(Point pointer, int clickCount)
{
    const Point p = imageClamped(pointer);
    const auto pending = m_vm.cropRect();
    if (!pending) {
        m_cropSession = CropSession{CropSession::Mode::make, 0, p, Rect::zero()};
        m_vm.setCropRect(Rect(p, Size{}));
    } else if (clickCount == 2 && pending->contains(p)) {
        m_cropSession.reset();
        m_vm.applyPendingCrop();
        redraw();
        return;
    } else if (const auto handle = cropHandleIndex(p, *pending)) {
        m_cropSession = CropSession{CropSession::Mode::resize, *handle, p, *pending};
    } else if (pending->contains(p)) {
        m_cropSession = CropSession{CropSession::Mode::move, 0, p, *pending};
    } else {
        m_cropSession = CropSession{CropSession::Mode::make, 0, p, *pending};
        m_vm.setCropRect(Rect(p, Size{}));
    }
    m_activeID.reset();
    redraw();
}

void AnnotationCanvasView::cropDrag(Point pointer)
{
    if (!m_cropSession)
        return;
    const Point p = imageClamped(pointer);
    const Rect image = imageRect();
    const CropSession& session = *m_cropSession;
    Rect next;
    switch (session.mode) {
    case CropSession::Mode::make:
        next = spanned(session.start, p).intersected(image);
        break;
    case CropSession::Mode::move: {
        // Pushed against an edge, the rectangle slides along it.
        const Rect r = session.original.offsetBy(p.x - session.start.x, p.y - session.start.y);
        const double x = std::min(image.width() - r.width(), std::max(0.0, r.minX()));
        const double y = std::min(image.height() - r.height(), std::max(0.0, r.minY()));
        next = Rect(x, y, r.width(), r.height());
        break;
    }
    case CropSession::Mode::resize:
        next = resized(session.original, session.handle, p).intersected(image);
        break;
    }
    m_vm.setCropRect(next.isNull() ? std::nullopt : std::optional<Rect>(next));
    redraw();
}

void AnnotationCanvasView::cropRelease()
{
    if (const auto pending = m_vm.cropRect(); pending && (pending->width() < kSmallestSide || pending->height() < kSmallestSide)) {
        // A new rectangle too small to keep leaves the one it would have replaced.
        const bool replacing = m_cropSession && m_cropSession->mode == CropSession::Mode::make && !m_cropSession->original.isEmpty();
        m_vm.setCropRect(replacing ? std::optional<Rect>(m_cropSession->original) : std::nullopt);
    }
    m_cropSession.reset();
    redraw();
}

void AnnotationCanvasView::drawCropOverlay(QPainter& painter) const
{
    const auto pending = m_vm.cropRect();
    if (m_vm.tool() != EditorTool::crop || !pending || pending->width() <= 0 || pending->height() <= 0)
        return;
    const double vs = viewScale();
    const QRectF image = imageRect().toQRectF();
    const QRectF r = pending->standardized().toQRectF();

    QPainterPath shade;
    shade.setFillRule(Qt::OddEvenFill);
    shade.addRect(image);
    shade.addRect(r);
    painter.fillPath(shade, QColor(0, 0, 0, 140));

    const double line = 1 / std::max(1.0, vs);
    QPainterPath border;
    border.addRect(r);
    painter.strokePath(border, QPen(Qt::white, line));
    QPainterPath thirds;
    for (int i = 1; i <= 2; ++i) {
        const double x = r.left() + r.width() * i / 3;
        const double y = r.top() + r.height() * i / 3;
        thirds.moveTo(x, r.top());
        thirds.lineTo(x, r.bottom());
        thirds.moveTo(r.left(), y);
        thirds.lineTo(r.right(), y);
    }
    painter.strokePath(thirds, QPen(QColor(255, 255, 255, 89), line));

    for (const Point& p : handlePoints(*pending)) {
        QPainterPath handle;
        handle.addRoundedRect(QRectF(p.x - kHandleSide / 2, p.y - kHandleSide / 2, kHandleSide, kHandleSide), 2, 2);
        CanvasHandleStyle::draw(painter, handle, vs);
    }
}
