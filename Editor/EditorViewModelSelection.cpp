// What lies under a point, and the views of the selection the editor reads.

#include "Editor/EditorViewModel.h"

#include "Editor/AnnotationDrawing.h"

#include <algorithm>
#include <cmath>

using Platform::Point;
using Platform::Rect;
using Kind = Annotation::Kind;

namespace {

bool nearPolyline(const QList<Point>& points, Point p, double tolerance)
{
    for (qsizetype i = 1; i < points.size(); ++i) {
        if (EditorViewModel::distanceToSegment(p, points[i - 1], points[i]) < tolerance)
            return true;
    }
    return false;
}

// The caller must make sure there are points, as both ends are read unchecked. The ink path
// catches hits on the drawn shape, arrowhead included, and the distance tests add the tolerance
// around the shaft.
bool nearArrow(const Annotation& a, Point p, double tolerance)
{
    const Point from = a.points.first();
    const Point to = a.points.last();
    const QPainterPath ink = AnnotationDrawing::arrowInkPath(from, to, a.curveControl, a.lineWidth, 1);
    if (ink.contains(p.toQPointF()))
        return true;
    if (!a.curveControl)
        return EditorViewModel::distanceToSegment(p, from, to) < tolerance;
    const Point c = *a.curveControl;
    Point previous = from;
    // Follows the quadratic curve in 16 straight pieces. At t = 0.5 the weights are 0.25, 0.5 and
    // 0.25, so ends (0, 0) and (10, 0) with control point (5, 8) give (5, 4).
    for (int i = 1; i <= 16; ++i) {
        const double t = i / 16.0;
        const double u = 1 - t;
        const Point b{u * u * from.x + 2 * u * t * c.x + t * t * to.x, u * u * from.y + 2 * u * t * c.y + t * t * to.y};
        if (EditorViewModel::distanceToSegment(p, previous, b) < tolerance)
            return true;
        previous = b;
    }
    return false;
}

bool onOutlineRectangle(const Rect& r, Point p, double tolerance)
{
    if (!r.insetBy(-tolerance, -tolerance).contains(p))
        return false;
    const Rect inner = r.insetBy(tolerance, tolerance);
    // A rectangle no thicker than twice the tolerance has no hollow middle left, so the whole of
    // it counts as outline.
    if (inner.isNull() || inner.width() <= 0 || inner.height() <= 0)
        return true;
    return !inner.contains(p);
}

bool onEllipse(const Annotation& a, Point p, double tolerance)
{
    const Rect r = a.boundingRect();
    // The floor keeps a flat ellipse from dividing by zero.
    const double ra = std::max(0.001, r.width() / 2);
    const double rb = std::max(0.001, r.height() / 2);
    // Measures the distance from the centre in radii, so 1 is the outline. With radii 50 and 20, a
    // point 55 to the right gives 1.1, which the outline test counts as 0.1 * 20 = 2 units away.
    const double q = std::hypot((p.x - r.midX()) / ra, (p.y - r.midY()) / rb);
    if (a.fillStyle == Annotation::FillStyle::outline)
        return std::abs(q - 1) * std::min(ra, rb) < tolerance;
    return q <= 1;
}

bool onBubbleTail(const Annotation& a, Point p, double tolerance)
{
    const Rect chip = a.textRect();
    // The chip and p are in unrotated coordinates, so the tip has to be turned back as well before
    // they are compared.
    const Point tip = a.unrotated(a.bubbleTailTip());
    const auto tail = AnnotationDrawing::leaderInk(chip, tip, a.fontSize, 0.55 * a.fontSize);
    if (!tail)
        return false;
    if (tail->contains(p.toQPointF()))
        return true;
    return EditorViewModel::distanceToSegment(p, {chip.midX(), chip.midY()}, tip) < tolerance;
}

} // namespace

std::optional<QUuid> EditorViewModel::hitTest(Point point) const
{
    const QList<Annotation> list = m_annotations;
    // Walks the list from its end, so where annotations overlap the later one wins.
    for (auto it = list.crbegin(); it != list.crend(); ++it) {
        if (annotationHit(*it, point))
            return it->id;
    }
    return std::nullopt;
}

bool EditorViewModel::annotationHit(const Annotation& a, Point point) const
{
    const double s = std::max(0.0001, m_fitScale);
    // Dividing by the fit scale keeps the slack constant on screen. At scale 0.5, width 3 gives
    // max(1.5 + 4, 8) = 8; at scale 1, width 10 gives max(7, 4) = 7.
    const double tolerance = std::max(a.lineWidth / 2 + 2 / s, 4 / s);
    // Turning the point back once lets the tests below treat the annotation as if it were not
    // rotated.
    const Point p = a.unrotated(point);

    switch (a.kind) {
    case Kind::pen:
        return nearPolyline(a.points, p, tolerance);
    case Kind::highlighter:
        if (!a.snappedRects.isEmpty())
            return std::any_of(a.snappedRects.begin(), a.snappedRects.end(), [&](const Rect& r) { return r.contains(p); });
        return nearPolyline(a.points, p, tolerance);
    case Kind::arrow:
        return !a.points.isEmpty() && nearArrow(a, p, tolerance);
    case Kind::line:
        return !a.points.isEmpty() && distanceToSegment(p, a.points.first(), a.points.last()) < tolerance;
    case Kind::measure: {
        if (a.points.isEmpty())
            return false;
        const Rect full(0, 0, m_displaySize.width, m_displaySize.height);
        // The badge is tested first because it can extend beyond the tolerance around the ruler's
        // line.
        if (const auto badge = AnnotationDrawing::measureBadgeRect(a, 1, full); badge && badge->contains(p))
            return true;
        return distanceToSegment(p, a.points.first(), a.points.last()) < tolerance;
    }
    case Kind::rectangle:
        if (a.fillStyle == Annotation::FillStyle::outline)
            return onOutlineRectangle(a.boundingRect(), p, tolerance);
        return a.boundingRect().contains(p);
    case Kind::ellipse:
        return onEllipse(a, p, tolerance);
    case Kind::text:
        if (a.textRect().contains(p))
            return true;
        return a.textStyle == Annotation::TextStyle::bubble && onBubbleTail(a, p, tolerance);
    case Kind::step:
        return !a.points.isEmpty()
            && std::hypot(p.x - a.points.last().x, p.y - a.points.last().y) <= 2.4 * a.lineWidth + 3.4 + 2 / s;
    case Kind::blur:
    case Kind::pixelate:
    case Kind::spotlight:
    case Kind::image:
        return a.boundingRect().contains(p);
    }
    return false;
}

// Gives an id only when exactly one annotation is selected, so code for a single annotation sees
// several selected as none.
std::optional<QUuid> EditorViewModel::selectedID() const
{
    if (m_selectedIDs.size() != 1)
        return std::nullopt;
    return *m_selectedIDs.cbegin();
}

// Replaces the whole selection, and no id clears it. The signal goes out even when nothing has
// changed.
void EditorViewModel::setSelectedID(const std::optional<QUuid>& id)
{
    m_selectedIDs = id ? QSet<QUuid>{*id} : QSet<QUuid>{};
    emit selectedIDsChanged();
}

std::optional<Annotation> EditorViewModel::selectedAnnotation() const
{
    const auto id = selectedID();
    if (!id)
        return std::nullopt;
    const auto index = indexOf(*id);
    if (!index)
        return std::nullopt;
    return m_annotations[*index];
}

// Empty when no annotation in the list is selected. Uses visualBounds, so the frame can be tighter
// than the bounds ids() tests.
std::optional<Rect> EditorViewModel::selectionFrame() const
{
    std::optional<Rect> frame;
    for (const Annotation& a : m_annotations) {
        if (m_selectedIDs.contains(a.id))
            frame = frame ? frame->united(visualBounds(a)) : visualBounds(a);
    }
    return frame;
}

// Returns the kind the selected annotations share. Mixed kinds and an empty selection both give
// nothing, which callers cannot tell apart.
std::optional<Annotation::Kind> EditorViewModel::selectionKind() const
{
    std::optional<Kind> shared;
    for (const Annotation& a : m_annotations) {
        if (!m_selectedIDs.contains(a.id))
            continue;
        if (!shared)
            shared = a.kind;
        else if (*shared != a.kind)
            return std::nullopt;
    }
    return shared;
}

// Touching is enough: an annotation is caught when its selectionBounds intersect the rectangle,
// even if it lies partly outside.
QSet<QUuid> EditorViewModel::ids(const Rect& intersecting) const
{
    QSet<QUuid> caught;
    for (const Annotation& a : m_annotations) {
        if (selectionBounds(a).intersects(intersecting))
            caught.insert(a.id);
    }
    return caught;
}

std::optional<qsizetype> EditorViewModel::indexOf(const QUuid& id) const
{
    for (qsizetype i = 0; i < m_annotations.size(); ++i) {
        if (m_annotations[i].id == id)
            return i;
    }
    return std::nullopt;
}

// The index is not checked, so it must come from indexOf or a bounded loop over the current list.
// No undo step is recorded here; that is up to the caller.
void EditorViewModel::replaceAnnotation(qsizetype index, const Annotation& annotation)
{
    m_annotations[index] = annotation;
    emit annotationsChanged();
}
