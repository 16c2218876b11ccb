#include "Editor/AnnotationDrawing.h"

#include <QPolygonF>
#include <QRectF>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <numbers>

using Platform::Point;
using Platform::Rect;

namespace AnnotationDrawing {

namespace {

using Kind = Annotation::Kind;

QRectF hull(const QList<Point>& points, std::optional<Point> extra, double s)
{
    QPolygonF polygon;
    polygon.reserve(points.size() + 1);
    for (Point p : points)
        polygon.append({p.x * s, p.y * s});
    if (extra)
        polygon.append({extra->x * s, extra->y * s});
    return polygon.boundingRect();
}

QRectF scaled(const Rect& r, double s)
{
    const Rect n = r.standardized();
    return {n.origin.x * s, n.origin.y * s, n.size.width * s, n.size.height * s};
}

QRectF grown(const QRectF& r, double margin) { return r.adjusted(-margin, -margin, margin, margin); }

// Drawing turns box kinds about their centre, so their reach is the turned box's bounds.
QRectF turned(const Annotation& a, const QRectF& r, double s)
{
    if (a.rotation == 0 || !a.isRotatable())
        return r;
    const Point c = a.rotationCentre();
    QTransform t;
    t.translate(c.x * s, c.y * s);
    t.rotate(a.rotation * 180 / std::numbers::pi);
    t.translate(-c.x * s, -c.y * s);
    return t.mapRect(r);
}

} // namespace

Rect inkBounds(const Annotation& a, double s, const Rect& fullRect)
{
    const double w = std::max(a.lineWidth * s, 1.0);
    const double f = a.fontSize;
    // Every reach below is generous by a pixel or two: a bound too tight leaves stale ink behind.
    QRectF r;
    switch (a.kind) {
    case Kind::pen:
    case Kind::line:
        r = grown(hull(a.points, std::nullopt, s), w + 1);
        break;
    case Kind::arrow:
        // The head spreads up to about twice the stroke (or 7 units) on each side.
        r = grown(hull(a.points, a.curveControl, s), std::max(8 * s, 2.2 * w) + 1);
        break;
    case Kind::highlighter:
        if (!a.snappedRects.isEmpty()) {
            for (const Rect& rect : a.snappedRects)
                r |= scaled(rect, s);
            r = grown(r, 1);
        } else {
            r = grown(hull(a.points, std::nullopt, s), 1.5 * w + 2);
        }
        break;
    case Kind::rectangle:
    case Kind::ellipse:
        r = turned(a, grown(scaled(a.boundingRect(), s), 3 * w + 1), s);
        break;
    case Kind::image:
        r = turned(a, grown(scaled(a.boundingRect(), s), 1), s);
        break;
    case Kind::blur:
    case Kind::pixelate:
        r = grown(scaled(a.boundingRect(), s), 1);
        break;
    case Kind::text: {
        if (a.text.isEmpty())
            return Rect::zero();
        r = turned(a, grown(scaled(a.textRect(), s), 0.5 * f * s), s);
        if (a.textStyle == Annotation::TextStyle::bubble) {
            // The tail reaches the tip (already turned) and its head spreads around it; the
            // shadow falls a little below and blurs outwards.
            const Point tip = a.bubbleTailTip();
            r |= QRectF(tip.x * s - 0.5, tip.y * s - 0.5, 1, 1);
            r = grown(r, (std::max(12.0, f) + 1.5 * f) * s + 2);
        }
        break;
    }
    case Kind::step: {
        if (a.points.isEmpty())
            return Rect::zero();
        const Point c = a.points.last();
        const double radius = (a.lineWidth * 2.4 + 3.4) * s;
        r = grown(QRectF(c.x * s, c.y * s, 0, 0), radius + std::max(1.5 * s, 0.12 * radius) + 1);
        break;
    }
    case Kind::measure:
        r = grown(hull(a.points, std::nullopt, s), 4 * s + w + 1);
        if (const auto badge = measureBadgeRect(a, s, fullRect))
            r |= grown(badge->toQRectF(), 1);
        break;
    case Kind::spotlight:
        // Any spotlight changes the shade over the whole image.
        return fullRect;
    }
    return Rect::fromQRectF(r);
}

} // namespace AnnotationDrawing
