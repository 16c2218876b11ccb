// Box transforms: the selection moved as a whole, one annotation scaled by a frame handle or
// turned by a rotation zone. Every step is absolute: the model rebuilds the annotations from
// their copies at the press and the total change since, so nothing accumulates.

#include "Editor/Canvas/AnnotationCanvasView.h"

#include "Editor/Canvas/CanvasCursors.h"
#include "Editor/Canvas/InlineTextEditor.h"

#include <QMouseEvent>

#include <algorithm>
#include <cmath>
#include <numbers>

using Platform::Point;
using Platform::Rect;
using Platform::Size;
using Kind = Annotation::Kind;

namespace {

constexpr double kDegree = std::numbers::pi / 180;
constexpr double kMinimumSide = 8; // content points a scaled shape keeps on an axis it moves

int oppositeHandle(int handle)
{
    if (handle < 4)
        return (handle + 2) % 4;
    return handle == 4 ? 6 : handle == 6 ? 4 : handle == 5 ? 7 : 5;
}

Point turned(Point v, double theta) { return {v.x * std::cos(theta) - v.y * std::sin(theta), v.x * std::sin(theta) + v.y * std::cos(theta)}; }

Point unturnedAbout(Point p, Point c, double theta)
{
    const double dx = p.x - c.x;
    const double dy = p.y - c.y;
    return {c.x + dx * std::cos(theta) + dy * std::sin(theta), c.y - dx * std::sin(theta) + dy * std::cos(theta)};
}

// Rounds to the nearest multiple of `step`, halves away from zero.
double snapped(double angle, double step) { return std::round(angle / step) * step; }

} // namespace

Rect AnnotationCanvasView::resized(const Rect& r, int handle, Point p)
{
    double left = r.minX();
    double right = r.maxX();
    double bottom = r.minY();
    double top = r.maxY();
    const bool movesLeft = handle == 0 || handle == 3 || handle == 7;
    const bool movesRight = handle == 1 || handle == 2 || handle == 5;
    const bool movesTop = handle == 0 || handle == 1 || handle == 4;
    const bool movesBottom = handle == 2 || handle == 3 || handle == 6;
    if (handle < 0 || handle > 7)
        return r;
    if (movesLeft)
        left = std::min(p.x, r.maxX() - 4);
    if (movesRight)
        right = std::max(p.x, r.minX() + 4);
    if (movesBottom)
        bottom = std::min(p.y, r.maxY() - 4);
    if (movesTop)
        top = std::max(p.y, r.minY() + 4);
    return {left, bottom, right - left, top - bottom};
}

void AnnotationCanvasView::handleBoxDrag(QMouseEvent* event)
{
    if (!m_boxDrag)
        return;
    BoxDrag box = *m_boxDrag;
    const bool image = box.originals.size() == 1 && box.originals.first().kind == Kind::image;
    // A pasted image can be dragged beyond the visible area.
    const Point p = image ? unclampedLocation(event->position()) : location(event->position());
    if (!m_didPushUndo) {
        m_vm.pushUndo();
        m_didPushUndo = true;
    }
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    switch (box.mode) {
    case BoxDrag::Mode::move:
        boxMove(box, p, shift);
        break;
    case BoxDrag::Mode::scale:
        boxScale(box, p, shift, image);
        break;
    case BoxDrag::Mode::rotate:
        boxRotate(box, unclampedLocation(event->position()), shift);
        break;
    }
    m_boxDrag = box;
    if (m_inlineEditor)
        layoutTextEditor();
    redraw();
}

void AnnotationCanvasView::boxMove(BoxDrag& box, Point p, bool shift)
{
    Size delta{p.x - box.start.x, p.y - box.start.y};
    if (shift)
        delta = std::abs(delta.width) >= std::abs(delta.height) ? Size{delta.width, 0} : Size{0, delta.height};
    delta = m_vm.deltaClampedToImage(delta, box.originals);
    m_vm.moveSelected(box.originals, delta);
    if (delta.width != 0 || delta.height != 0)
        box.moved = true;
}

void AnnotationCanvasView::boxScale(BoxDrag& box, Point p, bool shift, bool image)
{
    if (box.originals.isEmpty())
        return;
    const Annotation& a = box.originals.first();
    const double theta = box.originals.size() == 1 && a.isRotatable() ? a.rotation : 0;
    const Point c0{box.originalFrame.midX(), box.originalFrame.midY()};
    const Point q = theta != 0 ? unturnedAbout(p, c0, theta) : p;

    const int c = box.handle;
    const Rect g = EditorViewModel::geometryBounds(a);
    const QList<Point> hF = handlePoints(box.originalFrame);
    const QList<Point> hG = handlePoints(g);
    const Point anchor = hG[oppositeHandle(c)];
    const Size pad{hF[c].x - hG[c].x, hF[c].y - hG[c].y};
    const Size extent{hG[c].x - anchor.x, hG[c].y - anchor.y};
    const auto factor = [](double pointer, double pad, double anchor, double extent) {
        return std::abs(extent) < 0.001 ? 1.0 : (pointer - pad - anchor) / extent;
    };
    double sx = factor(q.x, pad.width, anchor.x, extent.width);
    double sy = factor(q.y, pad.height, anchor.y, extent.height);
    if (c <= 3 && image != shift)
        sx = sy = std::max(sx, sy);

    // The floor keeps a shape from shrinking under the minimum or flipping, on the axes the
    // handle moves only: a side handle never changes the other axis.
    const bool movesX = c <= 3 || c == 5 || c == 7;
    const bool movesY = c <= 3 || c == 4 || c == 6;
    const auto floored = [](double f, double side) { return side > 1 ? std::max(f, kMinimumSide / side) : std::max(f, kMinimumSide); };
    if (movesX)
        sx = floored(sx, g.width());
    if (movesY)
        sy = floored(sy, g.height());

    m_vm.scaleSelected(box.originals, anchor, sx, sy);

    if (theta != 0) {
        // Keeps the anchor still on screen: the pivot moved with the box.
        if (const auto now = annotation(a.id)) {
            const Point c1 = now->rotationCentre();
            const Point before = turned({anchor.x - c0.x, anchor.y - c0.y}, theta);
            const Point after = turned({anchor.x - c1.x, anchor.y - c1.y}, theta);
            m_vm.translate(a.id, {c0.x + before.x - (c1.x + after.x), c0.y + before.y - (c1.y + after.y)});
        }
    }
    box.moved = true;
}

void AnnotationCanvasView::boxRotate(BoxDrag& box, Point p, bool shift)
{
    if (box.originals.isEmpty())
        return;
    const Annotation& a = box.originals.first();
    const Point k = a.rotationCentre();
    double angle = std::atan2(p.y - k.y, p.x - k.x) - std::atan2(box.start.y - k.y, box.start.x - k.x) + a.rotation;
    if (shift) {
        angle = snapped(angle, 15 * kDegree);
    } else {
        // Pulled toward multiples of 45 degrees: caught within 1.5, free beyond 7.
        const double n = snapped(angle, 45 * kDegree);
        const double d = angle - n;
        if (std::abs(d) <= 1.5 * kDegree)
            angle = n;
        else if (std::abs(d) < 7 * kDegree)
            angle = n + d * std::abs(d) / (7 * kDegree);
    }
    m_vm.setRotation(box.originals, angle);
    applyCursor(CanvasCursors::rotate(angle + box.rotateBase));
    box.moved = true;
}
