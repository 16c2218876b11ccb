// The selection overlay: frame and handles of a single selection, endpoint and curve handles of
// a single arrow, line or ruler, and a highlight with handles on every member of a group. Sizes
// are view points, drawn in content points divided by the view scale, so the overlay keeps its
// size on screen at every zoom. The handles lie exactly where the hit tests look for them.

#include "Editor/Canvas/AnnotationCanvasView.h"

#include "Editor/AnnotationDrawing.h"
#include "Editor/Canvas/CanvasHandleStyle.h"

#include <QPainter>

#include <cmath>
#include <numbers>

using Platform::Point;
using Platform::Rect;
using Kind = Annotation::Kind;

namespace {

const QColor kSystemBlue(0x00, 0x7A, 0xFF);

// Turns p about c by theta radians, in the same sense as the painter rotation in strokeTurned: (1,
// 0) about the origin by a quarter turn gives (0, 1). Handles use this instead of a rotated
// painter, so they move with the frame while staying upright.
Point turned(Point p, Point c, double theta)
{
    const double dx = p.x - c.x;
    const double dy = p.y - c.y;
    return {c.x + dx * std::cos(theta) - dy * std::sin(theta), c.y + dx * std::sin(theta) + dy * std::cos(theta)};
}

QPainterPath squareHandle(Point p, double hs)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(p.x - hs / 2, p.y - hs / 2, hs, hs), 0.25 * hs, 0.25 * hs);
    return path;
}

// Round handles mark an arrow's curve point and a bubble's tail tip, apart from the square ones
// for ends and frames.
QPainterPath roundHandle(Point p, double hs)
{
    QPainterPath path;
    path.addEllipse(QPointF(p.x, p.y), hs / 2, hs / 2);
    return path;
}

// Strokes `shape` turned by the annotation's rotation about its pivot.
void strokeTurned(QPainter& painter, const Annotation& a, const QPainterPath& shape, const QPen& pen)
{
    painter.save();
    if (a.isRotatable() && a.rotation != 0) {
        const Point c = a.rotationCentre();
        // The painter applies these to the shape in reverse order: the pivot moves to the origin,
        // the shape turns there and then moves back. The annotation's angle is in radians, while
        // QPainter expects degrees.
        painter.translate(c.x, c.y);
        painter.rotate(a.rotation * 180 / std::numbers::pi);
        painter.translate(-c.x, -c.y);
    }
    painter.strokePath(shape, pen);
    painter.restore();
}

} // namespace

// Marks one annotation according to its kind. Strokes and shapes get a blue layer below and are
// then drawn again on top, so only the rim shows; the other kinds get just an outline. vs is the
// view scale, by which on-screen sizes are divided.
void AnnotationCanvasView::drawMemberHighlight(QPainter& painter, const Annotation& a, double vs) const
{
    const Rect full = imageRect();
    const auto drawItself = [&] { AnnotationDrawing::draw(painter, a, 1, {}, {}, full); };
    switch (a.kind) {
    case Kind::pen:
    case Kind::arrow:
    case Kind::line:
    case Kind::measure: {
        // A blue rim around the stroke: copies shifted eight ways, the stroke itself on top.
        Annotation halo = a;
        halo.colorHex = QStringLiteral("#0A84FF");
        const double d = 1.8 / vs;
        // The diagonal shifts close the gaps that the four straight ones would leave at slanted
        // parts and corners.
        const double shifts[8][2] = {{-d, 0}, {d, 0}, {0, -d}, {0, d}, {-d, -d}, {d, d}, {-d, d}, {d, -d}};
        for (const auto& shift : shifts) {
            painter.save();
            painter.translate(shift[0], shift[1]);
            AnnotationDrawing::draw(painter, halo, 1, {}, {}, full);
            painter.restore();
        }
        drawItself();
        return;
    }
    case Kind::rectangle:
    case Kind::ellipse: {
        const QRectF box = a.boundingRect().toQRectF();
        QPainterPath shape;
        if (a.kind == Kind::ellipse)
            shape.addEllipse(box);
        else if (a.rounded) {
            // The radius is at most half the shorter side, so a box of 30 by 12 gets 6 instead of
            // 10.
            const double r = std::min(10.0, std::min(box.width(), box.height()) / 2);
            shape.addRoundedRect(box, r, r);
        } else
            shape.addRect(box);
        // The pen is centred on the shape's edge and 3 view points wider than its line, which
        // leaves 1.5 showing on each side once the shape is redrawn. With line width 4 at view
        // scale 1 the pen is 7 wide.
        strokeTurned(painter, a, shape, QPen(kSystemBlue, std::max(a.lineWidth, 1.0) + 3 / vs));
        drawItself();
        return;
    }
    case Kind::highlighter: {
        QPainterPath outline;
        // A highlight with snapped rectangles is outlined piece by piece; a freehand one gets a
        // single box.
        if (!a.snappedRects.isEmpty()) {
            for (const Rect& r : a.snappedRects)
                outline.addRoundedRect(r.standardized().toQRectF(), 2, 2);
        } else
            outline.addRoundedRect(EditorViewModel::visualBounds(a).toQRectF(), 4, 4);
        painter.strokePath(outline, QPen(kSystemBlue, 1.5 / vs));
        return;
    }
    case Kind::step: {
        if (a.points.isEmpty())
            return;
        const Point c = a.points.last();
        // The added 1.5 / vs is half the ring's pen width, so the ring's inner edge keeps its
        // place at every zoom. For line width 4 that edge lies at 9.6 + 3.4 = 13, with the ring
        // growing outward from there.
        const double r = a.lineWidth * 2.4 + 3.4 + 1.5 / vs;
        QPainterPath ring;
        ring.addEllipse(QPointF(c.x, c.y), r, r);
        painter.strokePath(ring, QPen(kSystemBlue, 3 / vs));
        return;
    }
    case Kind::text:
    case Kind::blur:
    case Kind::pixelate:
    case Kind::spotlight:
    case Kind::image: {
        QPainterPath box;
        box.addRect(EditorViewModel::visualBounds(a).toQRectF());
        strokeTurned(painter, a, box, QPen(kSystemBlue, 1 / vs));
        return;
    }
    }
}

// Chooses one of three layouts and returns after the first that fits: line-like annotation, group,
// or frame. Nothing is drawn when there is no selection frame.
void AnnotationCanvasView::drawSelectionOverlay(QPainter& painter) const
{
    const auto frame = m_vm.selectionFrame();
    if (!frame)
        return;
    const double vs = viewScale();
    const double hs = 8 / vs;
    const auto selected = m_vm.selectedAnnotation();

    if (selected && (selected->kind == Kind::line || selected->kind == Kind::arrow || selected->kind == Kind::measure)
        && !selected->points.isEmpty()) {
        // The highlight goes first because it redraws the annotation itself, which would otherwise
        // cover the handles.
        drawMemberHighlight(painter, *selected, vs);
        CanvasHandleStyle::draw(painter, squareHandle(selected->points.first(), hs), vs);
        CanvasHandleStyle::draw(painter, squareHandle(selected->points.last(), hs), vs);
        if (selected->kind == Kind::arrow) {
            if (const auto mid = selected->segmentMidpoint())
                CanvasHandleStyle::draw(painter, roundHandle(*mid, hs), vs);
        }
        return;
    }

    if (m_vm.selectedIDs().size() >= 2) {
        // Each member with its handles in turn, so a later member covers an earlier one's.
        for (const Annotation& m : m_vm.annotations()) {
            if (!m_vm.selectedIDs().contains(m.id))
                continue;
            drawMemberHighlight(painter, m, vs);
            for (const Point& p : memberHandlePoints(m))
                CanvasHandleStyle::draw(painter, squareHandle(p, hs), vs);
        }
        return;
    }

    // The frame is handled unrotated and each point is turned on its own. With no single
    // annotation the angle is 0 and the frame's own centre serves as pivot.
    const double theta = selected && selected->isRotatable() ? selected->rotation : 0;
    const Point c = selected ? selected->rotationCentre() : Point{frame->midX(), frame->midY()};
    const QList<Point> handles = handlePoints(*frame);
    QPainterPath outline;
    outline.moveTo(turned(handles[0], c, theta).toQPointF());
    // The first four handle points, taken in order, are the frame's outline; the remaining ones
    // only carry handles.
    for (int i = 1; i < 4; ++i)
        outline.lineTo(turned(handles[i], c, theta).toQPointF());
    outline.closeSubpath();
    painter.strokePath(outline, QPen(kSystemBlue, 1 / vs));
    // The kind decides which of the frame's handles appear; all eight are shown when no single
    // annotation is available.
    const QList<int> indices = selected ? frameHandleIndices(selected->kind) : QList<int>{0, 1, 2, 3, 4, 5, 6, 7};
    for (int i : indices)
        CanvasHandleStyle::draw(painter, squareHandle(turned(handles[i], c, theta), hs), vs);
    if (selected && selected->kind == Kind::text && selected->textStyle == Annotation::TextStyle::bubble)
        CanvasHandleStyle::draw(painter, roundHandle(selected->bubbleTailTip(), hs), vs);
}
