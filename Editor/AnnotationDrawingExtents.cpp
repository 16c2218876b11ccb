/*
 * Computes the boxes that marks cover once drawn. visualExtent picks a rule by kind and works in
 * the mark's unrotated frame; rotatedVisualExtent turns that box and then adds a bubble's tail. A
 * null rectangle means no extent and passes through both steps, and
 * AnnotationFlattener::contentRect skips it.
 */
#include "Editor/AnnotationDrawing.h"

#include <QList>

#include <algorithm>
#include <cmath>

using Platform::Point;
using Platform::Rect;

namespace AnnotationDrawing {

namespace {

using Kind = Annotation::Kind;

// A null box stays null, so padding never gives a mark without points a real extent.
Rect grown(const Rect& r, double by) { return r.isNull() ? r : Rect{r.minX() - by, r.minY() - by, r.width() + 2 * by, r.height() + 2 * by}; }

// The box spanned by the first and last points; the zero rectangle without points.
Rect regionBox(const Annotation& a)
{
    if (a.points.isEmpty())
        return Rect::zero();
    return pointsBox({a.points.first(), a.points.last()});
}

} // namespace

Rect pointsBox(const QList<Point>& points)
{
    if (points.isEmpty())
        return Rect::null();
    double x0 = points.first().x, x1 = x0, y0 = points.first().y, y1 = y0;
    for (const Point& p : points) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

Rect visualExtent(const Annotation& a)
{
    const double w = std::max(a.lineWidth, 1.0);
    switch (a.kind) {
    case Kind::pen:
    case Kind::line:
        return grown(pointsBox(a.points), w / 2);
    case Kind::highlighter: {
        // Snapped highlights cover just their rectangles; a freehand one is three widths wide, so
        // it reaches 1.5 widths to each side of its path: 15 for a width of 10.
        if (a.snappedRects.isEmpty())
            return grown(pointsBox(a.points), 1.5 * w);
        Rect united = Rect::null();
        for (const Rect& r : a.snappedRects)
            united = united.united(r);
        return united;
    }
    case Kind::arrow:
        if (a.points.isEmpty())
            return Rect::null();
        return Rect::fromQRectF(arrowInkPath(a.points.first(), a.points.last(), a.curveControl, w, 1).boundingRect());
    case Kind::rectangle:
    case Kind::ellipse:
        return a.fillStyle == Annotation::FillStyle::filled ? a.boundingRect() : grown(a.boundingRect(), w / 2);
    case Kind::text:
        return a.textStyle == Annotation::TextStyle::bubble ? grown(a.textRect(), a.fontSize / 2) : a.textRect();
    case Kind::blur:
    case Kind::pixelate:
    case Kind::spotlight:
    case Kind::image:
        return regionBox(a);
    case Kind::step: {
        if (a.points.isEmpty())
            return Rect::null();
        const double r = a.lineWidth * 2.4 + 3.4; // the badge radius, as drawn
        // Beyond the radius lies half of a width that is at least 1.5. For a line width of 4, r is
        // 13, that width 1.56 and half 13.78.
        const double half = r + 0.5 * std::max(1.5, 0.12 * r);
        const Point c = a.points.last();
        return {c.x - half, c.y - half, 2 * half, 2 * half};
    }
    case Kind::measure:
        return Rect::null();
    }
    return Rect::null();
}

Rect rotatedVisualExtent(const Annotation& a)
{
    Rect e = visualExtent(a);
    // The corners are turned about the mark's centre, in radians, and boxed again: a 100 by 20 box
    // given a quarter turn about its middle becomes 20 by 100.
    if (!e.isNull() && a.isRotatable() && a.rotation != 0) {
        const Point c = a.rotationCentre();
        const double cs = std::cos(a.rotation);
        const double sn = std::sin(a.rotation);
        QList<Point> corners;
        for (const Point& p : {Point{e.minX(), e.minY()}, Point{e.maxX(), e.minY()}, Point{e.minX(), e.maxY()}, Point{e.maxX(), e.maxY()}}) {
            const double dx = p.x - c.x;
            const double dy = p.y - c.y;
            corners.append({c.x + dx * cs - dy * sn, c.y + dx * sn + dy * cs});
        }
        e = pointsBox(corners);
    }
    // The tail joins after the turn, so its tip is used just as bubbleTailTip gives it.
    if (a.kind == Kind::text && a.textStyle == Annotation::TextStyle::bubble && !e.isNull()) {
        const Point tip = a.bubbleTailTip();
        const double k = 0.95 * a.fontSize; // the tail's rounded end and its shadow
        e = e.united({tip.x - k, tip.y - k, 2 * k, 2 * k});
    }
    return e;
}

} // namespace AnnotationDrawing
