#include "Editor/AnnotationDrawing.h"

#include <QRectF>

#include <algorithm>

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
    if (a.kind == Kind::text && a.textStyle == Annotation::TextStyle::bubble)
        margin += std::max(12.0, a.fontSize) * s;
    QRectF r;
    if (const Rect extent = rotatedVisualExtent(a); !extent.isNull())
        r = grown(scaled(extent, s), margin);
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
