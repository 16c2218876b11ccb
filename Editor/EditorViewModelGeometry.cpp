// The editor's pure geometry: the three bounds of an annotation, segment distance, the Shift
// constraint, the highlighter's over-text test, ruler labels and the highlight rectangle
// arithmetic. Rectangles follow the platform rules (null rectangle, half-open containment,
// intersections with area).

#include "Editor/EditorViewModel.h"

#include "Editor/AnnotationDrawing.h"
#include "Platform/Log.h"
#include "Settings/Preferences.h"

#include <algorithm>
#include <cmath>
#include <numbers>

using Platform::Point;
using Platform::Rect;
using Platform::Size;
using Kind = Annotation::Kind;

namespace {

Rect grown(const Rect& r, double d) { return r.insetBy(-d, -d); }

// Half of a stroke lies outside the box of its points, and thin lines still get 2 units: width 3
// gives max(1.5, 2) = 2, width 10 gives 5.
double strokeMargin(const Annotation& a) { return std::max(a.lineWidth / 2, 2.0); }

Rect unionOf(const QList<Rect>& rects)
{
    Rect u = Rect::null();
    for (const Rect& r : rects)
        u = u.united(r);
    return u;
}

// Half away from zero, kept inside the integer range (a far-flung ruler from a file).
std::int64_t roundedToInteger(double v)
{
    // The negated test also catches NaN, which fails every ordered comparison. NaN becomes 0 and a
    // huge value becomes a limit just inside the 64-bit range, because converting an out-of-range
    // double to an integer is undefined.
    if (!(std::abs(v) < 9.2e18))
        return std::isnan(v) ? 0 : (v < 0 ? -9200000000000000000LL : 9200000000000000000LL);
    return std::int64_t(std::round(v));
}

// Maps the point back into each line's own coordinates, so tilted text can be tested against a
// plain upright box. A transform that cannot be inverted offers no such mapping, and its line is
// skipped.
bool onText(Point q, const std::vector<OCR::TextFragment>& lines)
{
    for (const OCR::TextFragment& f : lines) {
        bool invertible = false;
        const QTransform inverse = f.transform.inverted(&invertible);
        if (!invertible)
            continue;
        const QPointF local = inverse.map(q.toQPointF());
        const double h = f.localSize.height;
        const Rect area(-2, -0.6 * h, f.localSize.width + 4, h + 1.2 * h);
        if (area.contains(Point::fromQPointF(local)))
            return true;
    }
    return false;
}

} // namespace

// These bounds decide what a selection rectangle catches in ids(), and the other two bounds
// methods fall back on them. Kinds drawn along points take the box of those points plus
// strokeMargin, while snapped highlights and text use their rectangles as they are.
Rect EditorViewModel::selectionBounds(const Annotation& a)
{
    switch (a.kind) {
    case Kind::pen:
        return grown(AnnotationDrawing::pointsBox(a.points), strokeMargin(a));
    case Kind::highlighter:
        if (!a.snappedRects.isEmpty())
            return unionOf(a.snappedRects);
        return grown(AnnotationDrawing::pointsBox(a.points), strokeMargin(a));
    case Kind::arrow: {
        if (a.points.isEmpty())
            return Rect::null();
        QList<Point> spanned{a.points.first(), a.points.last()};
        if (const auto mid = a.segmentMidpoint())
            spanned.append(*mid);
        return grown(AnnotationDrawing::pointsBox(spanned), strokeMargin(a));
    }
    case Kind::text:
        return a.textRect();
    case Kind::step: {
        if (a.points.isEmpty())
            return Rect::null();
        // The same radius as in annotationHit, without its extra slack: line width 3 gives 7.2 +
        // 3.4 = 10.6, so a square 21.2 wide around the last point.
        const double half = 2.4 * a.lineWidth + 3.4;
        const Point c = a.points.last();
        return {c.x - half, c.y - half, 2 * half, 2 * half};
    }
    case Kind::line:
    case Kind::rectangle:
    case Kind::ellipse:
    case Kind::blur:
    case Kind::pixelate:
    case Kind::spotlight:
    case Kind::measure:
    case Kind::image:
        break;
    }
    return grown(a.boundingRect(), strokeMargin(a));
}

// Drops the 2-unit minimum margin of selectionBounds for shapes: filled ones and image regions
// keep their bare box, and the others grow by exactly half the line width. selectionFrame unites
// these boxes.
Rect EditorViewModel::visualBounds(const Annotation& a)
{
    switch (a.kind) {
    case Kind::blur:
    case Kind::pixelate:
    case Kind::spotlight:
    case Kind::image:
        return a.boundingRect();
    case Kind::rectangle:
    case Kind::ellipse:
        if (a.fillStyle == Annotation::FillStyle::filled)
            return a.boundingRect();
        return grown(a.boundingRect(), a.lineWidth / 2);
    case Kind::highlighter:
        // A freehand highlight grows by one and a half line widths on each side, and the width
        // counts as at least 1: width 4 adds 6, width 0 still adds 1.5.
        if (a.snappedRects.isEmpty())
            return grown(AnnotationDrawing::pointsBox(a.points), 1.5 * std::max(a.lineWidth, 1.0));
        break;
    default:
        break;
    }
    return selectionBounds(a);
}

// Leaves the stroke margin out for shapes, pen strokes and highlights. The kinds under default
// keep whatever margin selectionBounds gives them.
Rect EditorViewModel::geometryBounds(const Annotation& a)
{
    switch (a.kind) {
    case Kind::rectangle:
    case Kind::ellipse:
    case Kind::blur:
    case Kind::pixelate:
    case Kind::spotlight:
    case Kind::image:
        return a.boundingRect();
    case Kind::pen:
    case Kind::highlighter:
        if (!a.snappedRects.isEmpty())
            return unionOf(a.snappedRects);
        return AnnotationDrawing::pointsBox(a.points);
    default:
        return selectionBounds(a);
    }
}

double EditorViewModel::distanceToSegment(Point p, Point a, Point b)
{
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double length = dx * dx + dy * dy;
    Point foot = a;
    // When both ends coincide there is no direction to project on, so the foot stays at a and the
    // division by zero is avoided.
    if (length > 0) {
        // Clamping keeps the foot on the segment. From (0, 0) to (10, 0), the point (13, 4) gives
        // t = 1.3, clamped to 1, and so a distance of 5 to the end.
        const double t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / length, 0.0, 1.0);
        foot = {a.x + t * dx, a.y + t * dy};
    }
    return std::hypot(p.x - foot.x, p.y - foot.y);
}

Point EditorViewModel::constrained(Point from, Point to, Kind kind)
{
    const double dx = to.x - from.x;
    const double dy = to.y - from.y;
    if (kind == Kind::arrow || kind == Kind::line) {
        const double r = std::hypot(dx, dy);
        if (r == 0)
            return to;
        constexpr double step = std::numbers::pi / 4;
        // Rounds to the nearest eighth of a turn while r keeps the length of the drag: (10, 3)
        // lies at about 16.7 degrees, or 0.37 steps, and becomes horizontal.
        const double angle = std::round(std::atan2(dy, dx) / step) * step;
        return {from.x + r * std::cos(angle), from.y + r * std::sin(angle)};
    }
    // Other kinds become square, and the longer side wins: a drag by (-30, 10) becomes (-30, 30).
    // A zero offset counts as positive.
    const double s = std::max(std::abs(dx), std::abs(dy));
    return {from.x + (dx < 0 ? -s : s), from.y + (dy < 0 ? -s : s)};
}

bool EditorViewModel::isStrokeOverText(const QList<Point>& points, const std::vector<OCR::TextFragment>& lines)
{
    // An empty stroke covers no text, whatever the ratio says.
    if (points.isEmpty())
        return false;
    const auto onTextCount = std::count_if(points.begin(), points.end(), [&](Point q) { return onText(q, lines); });
    // One third of the points is enough, and multiplying avoids integer division: 2 of 6 pass, 2
    // of 7 do not, since 6 < 7.
    return 3 * onTextCount >= points.size();
}

QString EditorViewModel::measureLabel(std::int64_t pixels, MeasureUnit unit, double pixelScale)
{
    if (unit == MeasureUnit::px)
        return QString::number(pixels) + QStringLiteral("px");
    // A scale below 1 counts as 1, which also rules out a division by zero. At scale 2, 301 pixels
    // are 150.5 and read 151pt.
    return QString::number(roundedToInteger(double(pixels) / std::max(1.0, pixelScale))) + QStringLiteral("pt");
}

void EditorViewModel::refreshMeasureLabel(qsizetype index)
{
    if (index < 0 || index >= m_annotations.size()) {
        Platform::logFailure(QStringLiteral("Morvex: no annotation at index %1 for a ruler label").arg(index));
        return;
    }
    Annotation a = m_annotations[index];
    if (a.points.isEmpty())
        return;
    const Point f = a.points.first();
    const Point l = a.points.last();
    const std::int64_t pixels = roundedToInteger(std::hypot(l.x - f.x, l.y - f.y) * m_exportScale);
    a.text = measureLabel(pixels, Preferences::shared().measureUnit(), m_capturePixelScale);
    replaceAnnotation(index, a);
}

// Cuts along x only: an erase rectangle that meets a highlight rectangle removes its full height
// over the shared x range.
QList<Rect> EditorViewModel::subtractingErase(const QList<Rect>& eraseRects, const QList<Rect>& rects)
{
    if (eraseRects.isEmpty())
        return rects;
    struct Span {
        double lo, hi;
    };
    QList<Rect> result;
    for (const Rect& r : rects) {
        std::vector<Span> spans;
        for (const Rect& e : eraseRects) {
            if (!e.intersects(r))
                continue;
            const Span s{std::max(r.minX(), e.minX()), std::min(r.maxX(), e.maxX())};
            if (s.hi > s.lo)
                spans.push_back(s);
        }
        if (spans.empty()) {
            result.append(r);
            continue;
        }
        std::stable_sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.lo < b.lo; });
        std::vector<Span> merged;
        for (const Span& s : spans) {
            // Since the spans are sorted by start, one pass joins them. Taking the maximum stops a
            // nested span from shortening the one before: 0 to 10 followed by 2 to 5 stays 0 to
            // 10.
            if (!merged.empty() && s.lo <= merged.back().hi)
                merged.back().hi = std::max(merged.back().hi, s.hi);
            else
                merged.push_back(s);
        }
        double cursor = r.minX();
        const auto piece = [&](double from, double to) { result.append(Rect(from, r.minY(), to - from, r.height())); };
        for (const Span& s : merged) {
            // Remainders of 0.5 or less are dropped. Erasing 20 to 40 from a rectangle spanning 0
            // to 100 leaves 0 to 20 here and 40 to 100 after the loop.
            if (s.lo - cursor > 0.5)
                piece(cursor, s.lo);
            cursor = std::max(cursor, s.hi);
        }
        if (r.maxX() - cursor > 0.5)
            piece(cursor, r.maxX());
    }
    return result;
}

QList<Rect> EditorViewModel::dedupedRects(const QList<Rect>& rects)
{
    const auto holds = [](const Rect& outer, const Rect& inner) { return grown(outer, 0.5).contains(inner); };
    QList<Rect> kept;
    for (const Rect& r : rects) {
        if (std::any_of(kept.begin(), kept.end(), [&](const Rect& k) { return holds(k, r); }))
            continue;
        // A larger rectangle replaces the ones it holds. Of two nearly equal ones the earlier
        // stays, because the check above has already skipped the later.
        kept.removeIf([&](const Rect& k) { return holds(r, k); });
        kept.append(r);
    }
    return kept;
}

bool EditorViewModel::highlightsOverlap(const QList<Rect>& a, const QList<Rect>& b)
{
    for (const Rect& r : a) {
        const Rect g = grown(r, 2);
        if (std::any_of(b.begin(), b.end(), [&](const Rect& o) { return g.intersects(o); }))
            return true;
    }
    return false;
}
