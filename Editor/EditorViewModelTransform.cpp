// Moving, scaling, rotating and reshaping existing annotations, and the list edits they share:
// the moving rule, copies, deletion with step renumbering and pulling rulers onto the image.

#include "Editor/EditorViewModel.h"

#include "Platform/Log.h"

#include <algorithm>

using Platform::Point;
using Platform::Rect;
using Platform::Size;
using Kind = Annotation::Kind;

namespace {

Point plus(Point p, Size d) { return {p.x + d.width, p.y + d.height}; }

// Narrows one axis of a delta so [lo, hi] moved by it stays within [0, extent]; a span wider
// than the extent leaves it alone.
double clampedAxis(double delta, double lo, double hi, double extent)
{
    // The delta may lie between -lo and extent - hi. A span of 10 to 40 in an extent of 100 allows
    // -10 to 60, so 80 becomes 60 and -25 becomes -10. For 10 to 130 the limits cross (-10 and
    // -30) and the delta passes unchanged.
    const double low = -lo;
    const double high = extent - hi;
    return high >= low ? std::min(high, std::max(low, delta)) : delta;
}

} // namespace

// Returns a shifted copy and leaves the list alone, so a drag can call it again and again on the
// same starting annotation.
Annotation EditorViewModel::moved(const Annotation& a, Size by)
{
    Annotation m = a;
    for (Point& p : m.points)
        p = plus(p, by);
    // A speech bubble's tail tip is a spot on the image, not part of the box.
    const bool tailTip = a.kind == Kind::text && a.textStyle == Annotation::TextStyle::bubble;
    // The curve control moves along with the points; left behind, it would change the bend of an
    // arrow.
    if (m.curveControl && !tailTip)
        m.curveControl = plus(*m.curveControl, by);
    for (Rect& r : m.snappedRects)
        r = r.offsetBy(by.width, by.height);
    return m;
}

// Shifts everything, a bubble's tail tip included, unlike moved: the copy is a whole of its own.
// It needs a new id because edits look annotations up by id and would otherwise confuse it with
// the original.
Annotation EditorViewModel::cloned(const Annotation& a, Size offsetBy)
{
    Annotation copy = a;
    copy.id = QUuid::createUuid();
    for (Point& p : copy.points)
        p = plus(p, offsetBy);
    if (copy.curveControl)
        copy.curveControl = plus(*copy.curveControl, offsetBy);
    for (Rect& r : copy.snappedRects)
        r = r.offsetBy(offsetBy.width, offsetBy.height);
    copy.wrapCap.reset();
    return copy;
}

// Makes no undo step; a caller that wants one pushes it first, as nudgeSelected does. An unknown
// id is ignored.
void EditorViewModel::translate(const QUuid& id, Size by)
{
    if (const auto index = indexOf(id))
        replaceAnnotation(*index, moved(m_annotations[*index], by));
}

void EditorViewModel::deleteAnnotations(const QSet<QUuid>& ids)
{
    // Leaves before the undo step, so deleting nothing adds no empty entry to the history.
    if (ids.isEmpty())
        return;
    pushUndo();
    QList<std::int64_t> removedSteps;
    QList<Annotation> kept;
    for (const Annotation& a : m_annotations) {
        if (!ids.contains(a.id))
            kept.append(a);
        else if (a.kind == Kind::step)
            removedSteps.append(a.stepNumber);
    }
    if (!removedSteps.isEmpty()) {
        for (Annotation& a : kept) {
            if (a.kind != Kind::step)
                continue;
            // Each remaining step drops by the number of removed steps below it. Removing 2 and 4
            // from 1 to 5 keeps 1, turns 3 into 2 and 5 into 3. The comparison is strict, so a
            // step sharing a removed number doesn't drop on its account.
            const auto below = std::count_if(removedSteps.begin(), removedSteps.end(), [&](std::int64_t n) { return n < a.stepNumber; });
            a.stepNumber -= below;
        }
    }
    setAnnotations(kept);
    if (!removedSteps.isEmpty())
        recomputeStepCounter();
}

void EditorViewModel::pullOnImage(const QUuid& id)
{
    const auto index = indexOf(id);
    if (!index || m_annotations[*index].kind != Kind::measure)
        return;
    const Rect r = m_annotations[*index].boundingRect();
    // The shortest shift that brings one axis back: -5 to 20 gives 5, and 90 to 110 in an extent
    // of 100 gives -10. The low side is tested first, so a ruler sticking out on both sides ends
    // up starting at 0.
    const auto pull = [](double lo, double hi, double extent) { return lo < 0 ? -lo : hi > extent ? extent - hi : 0.0; };
    const Size d{pull(r.minX(), r.maxX(), m_displaySize.width), pull(r.minY(), r.maxY(), m_displaySize.height)};
    if (d.width != 0 || d.height != 0)
        translate(id, d);
}

std::optional<QUuid> EditorViewModel::duplicateForDrag(const QUuid& id)
{
    const auto index = indexOf(id);
    if (!index)
        return std::nullopt;
    pushUndo();
    // No offset: the copy starts exactly over the original and the drag then carries it away.
    Annotation copy = cloned(m_annotations[*index], {0, 0});
    // A copied step takes the next free count instead of repeating its number: with the counter at
    // 4 the copy becomes 4 and the counter 5.
    if (copy.kind == Kind::step)
        copy.stepNumber = stepCounter++;
    QList<Annotation> list = m_annotations;
    list.append(copy);
    setAnnotations(list);
    setSelectedID(copy.id);
    return copy.id;
}

// Only rulers are held to the image; other annotations may leave it and don't limit the delta. The
// rulers narrow one shared delta in turn, so the group moves as one: with 60 and 20 units of room
// to the right, a delta of 80 becomes 60, then 20.
Size EditorViewModel::deltaClampedToImage(Size delta, const QList<Annotation>& annotations) const
{
    Size d = delta;
    for (const Annotation& a : annotations) {
        if (a.kind != Kind::measure)
            continue;
        const Rect box = a.boundingRect();
        d.width = clampedAxis(d.width, box.minX(), box.maxX(), m_displaySize.width);
        d.height = clampedAxis(d.height, box.minY(), box.maxY(), m_displaySize.height);
    }
    return d;
}

// The offset counts from the starting copies, not from the last position, so repeated calls during
// a drag don't add up. Annotations that have left the list since are skipped.
void EditorViewModel::moveSelected(const QList<Annotation>& from, Size offset)
{
    for (const Annotation& start : from) {
        if (const auto index = indexOf(start.id))
            replaceAnnotation(*index, moved(start, offset));
    }
}

void EditorViewModel::scaleSelected(const QList<Annotation>& from, Point anchor, double sx, double sy)
{
    // Scales about the anchor, which itself stays put. As in moveSelected, the factors apply to
    // the starting copies and so don't compound.
    const auto map = [&](Point p) { return Point{anchor.x + (p.x - anchor.x) * sx, anchor.y + (p.y - anchor.y) * sy}; };
    for (const Annotation& start : from) {
        const auto index = indexOf(start.id);
        if (!index)
            continue;
        Annotation a = start;
        for (Point& p : a.points)
            p = map(p);
        // A text's curve control, where the bubble tail is kept, stays at its spot on the image.
        if (a.curveControl && a.kind != Kind::text)
            a.curveControl = map(*a.curveControl);
        for (Rect& r : a.snappedRects) {
            const Rect s = r.standardized();
            const Point o = map(s.origin);
            // A negative factor flips the rectangle and gives it a negative size, which
            // standardizing turns round: 10 to 20 scaled by -1 about 0 starts at -10 with width
            // -10 and becomes -20 to -10.
            r = Rect(o.x, o.y, s.width() * sx, s.height() * sy).standardized();
        }
        if (a.kind == Kind::text) {
            // The box scales, the type keeps its size.
            const Rect box = start.textRect();
            // Replaces the points mapped above with two opposite corners of the scaled box. The
            // box comes from the starting copy, since the points of `a` are scaled already and
            // would be scaled twice.
            a.points = {map({box.minX(), box.minY()}), map({box.maxX(), box.maxY()})};
        }
        if (a.kind == Kind::step)
            a.lineWidth = std::max(1.0, start.lineWidth * std::max(sx, sy));
        replaceAnnotation(*index, a);
    }
}

void EditorViewModel::setRotation(const QList<Annotation>& of, double angle)
{
    for (const Annotation& start : of) {
        if (const auto index = indexOf(start.id)) {
            // Takes the current annotation, not the passed copy, which serves only for its id. The
            // angle is absolute, so repeated calls don't add up.
            Annotation a = m_annotations[*index];
            a.rotation = angle;
            replaceAnnotation(*index, a);
        }
    }
}

void EditorViewModel::moveEndpoint(const QUuid& id, int index, Point to)
{
    const auto at = indexOf(id);
    if (!at)
        return;
    Annotation a = m_annotations[*at];
    const bool ruler = a.kind == Kind::measure;
    // A ruler has exactly two ends to hold; a one-point ruler comes only from a damaged file.
    if (index < 0 || (ruler && (index > 1 || a.points.size() < 2))) {
        Platform::logFailure(QStringLiteral("Morvex: ignored a move of endpoint %1 of an annotation with %2 points")
                                 .arg(index)
                                 .arg(a.points.size()));
        return;
    }
    // For other kinds an index past the last point is dropped without a log entry.
    if (index >= a.points.size())
        return;
    // The check above leaves 0 or 1 as a ruler's index, so 1 - index is its other end.
    if (ruler && a.points[1 - index] == to)
        return; // never collapse to a single point
    a.points[index] = to;
    replaceAnnotation(*at, a);
    // Comes after the replacement, because the label is refreshed by list index and must find the
    // moved end there.
    if (ruler)
        refreshMeasureLabel(*at);
}

void EditorViewModel::setCurveControl(const QUuid& id, Point throughMidpoint)
{
    const auto index = indexOf(id);
    if (!index)
        return;
    Annotation a = m_annotations[*index];
    if (a.kind != Kind::arrow || a.points.isEmpty())
        return;
    const Point from = a.points.first();
    const Point to = a.points.last();
    // Dropping the handle within 3 units of the straight line makes the arrow straight again.
    if (distanceToSegment(throughMidpoint, from, to) < 3)
        a.curveControl.reset();
    else
        a.curveControl = Point{2 * throughMidpoint.x - (from.x + to.x) / 2, 2 * throughMidpoint.y - (from.y + to.y) / 2};
    replaceAnnotation(*index, a);
}

void EditorViewModel::setBubbleTail(const QUuid& id, Point to)
{
    const auto index = indexOf(id);
    if (!index || m_annotations[*index].kind != Kind::text)
        return;
    Annotation a = m_annotations[*index];
    // Shares the field that holds an arrow's control point, but stores the spot as given, without
    // conversion.
    a.curveControl = to;
    replaceAnnotation(*index, a);
}

void EditorViewModel::nudgeSelected(double dx, double dy, bool coalesce)
{
    if (m_selectedIDs.isEmpty())
        return;
    QList<Annotation> selected;
    for (const Annotation& a : m_annotations) {
        if (m_selectedIDs.contains(a.id))
            selected.append(a);
    }
    // One delta for the whole selection, so a ruler stopped at the edge stops the rest too and the
    // layout between them is kept.
    const Size d = deltaClampedToImage({dx, dy}, selected);
    // A nudge fully blocked by the edge adds no undo step.
    if (d.width == 0 && d.height == 0)
        return;
    // With `coalesce` set no new step is pushed, so a run of nudges is undone together with the
    // one that began it.
    if (!coalesce)
        pushUndo();
    for (const QUuid& id : m_selectedIDs)
        translate(id, d);
}
