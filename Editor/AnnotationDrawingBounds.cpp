#include "Editor/AnnotationDrawing.h"

#include <QRectF>
#include <QTransform>

#include <algorithm>
#include <numbers>

using Platform::Rect;

namespace AnnotationDrawing {

namespace {

using Kind = Annotation::Kind;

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
    const Platform::Point c = a.rotationCentre();
    QTransform t;
    t.translate(c.x * s, c.y * s);
    t.rotate(a.rotation * 180 / std::numbers::pi);
    t.translate(-c.x * s, -c.y * s);
    return t.mapRect(r);
}

} // namespace

Rect inkBounds(const Annotation& a, double s, const Rect& fullRect)
{
    // Any spotlight changes the shade over the whole image.
    if (a.kind == Kind::spotlight)
        return fullRect;
    // Strokes are at least a pixel wide however far the view zooms out, antialiasing spills a
    // pixel further, and a bubble's shadow falls below and blurs past its tail.
    const double w = std::max(a.lineWidth * s, 1.0);
    double margin = 0.5 * w + 2;
    if (a.kind == Kind::text)
        margin += (a.textStyle == Annotation::TextStyle::bubble ? std::max(12.0, a.fontSize) : 0.1 * a.fontSize) * s;
    QRectF r;
    if (const Rect extent = rotatedVisualExtent(a); !extent.isNull())
        r = grown(scaled(extent, s), margin);
    if (a.kind == Kind::text) {
        // Lines that overflow their box (and a stroke style's halo) reach past the extent.
        if (const Rect lines = textLinesRect(a); !lines.isNull())
            r |= turned(a, grown(scaled(lines, s), margin), s);
    }
    if (a.kind == Kind::measure) {
        // A ruler's line, end ticks and label, which the extent leaves out.
        if (a.points.isEmpty())
            return Rect::zero();
        const Rect line = Rect(a.points.first().x, a.points.first().y, 0, 0).united(Rect(a.points.last().x, a.points.last().y, 0, 0));
        r = grown(scaled(line, s), 4 * s + margin);
        if (const auto badge = measureBadgeRect(a, s, fullRect))
            r |= grown(badge->toQRectF(), 1);
    }
    return r.isEmpty() ? Rect::zero() : Rect::fromQRectF(r);
}

} // namespace AnnotationDrawing
