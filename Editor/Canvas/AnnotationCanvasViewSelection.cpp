// What a press takes hold of when it draws nothing new: a handle of the single selection, a
// handle of a group member, the body of an annotation, the selection as a whole, or nothing,
// which starts a marquee; and the drag of one annotation's handle or body. Tolerances are view
// points at the fitted scale, so they grow on screen as the view zooms in.

#include "Editor/Canvas/AnnotationCanvasView.h"

#include "Editor/Canvas/InlineTextEditor.h"

#include <QMouseEvent>

#include <cmath>
#include <numbers>

using Platform::Point;
using Platform::Rect;
using Platform::Size;
using Kind = Annotation::Kind;
using Handle = EditorViewModel::SelectionHandle;
using Target = AnnotationCanvasView::HandleTarget;

namespace {

// Both angle tables below are in degrees, counterclockwise from the x axis with y pointing up, and
// are turned into radians only where they are used. Corner 0 is top left, hence 135.
constexpr double kDegrees = std::numbers::pi / 180;
// Resize axis of each frame handle.
constexpr double kAxisAngle[8] = {135, 45, 135, 45, 90, 0, 90, 0};
// Outward direction of the rotation zone beyond each corner.
constexpr double kCornerAngle[4] = {135, 45, -45, -135};

double distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

// These kinds are grabbed by their first and last points. They get no frame handles and no
// rotation zone.
bool isSegment(Kind kind) { return kind == Kind::arrow || kind == Kind::line || kind == Kind::measure; }

Size minus(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }

// The larger component of a delta; horizontal on a tie.
Size axisLocked(Size d) { return std::abs(d.width) >= std::abs(d.height) ? Size{d.width, 0} : Size{0, d.height}; }

} // namespace

// The order is a contract: corners 0 to 3 run clockwise from top left, sides 4 to 7 run top,
// right, bottom, left. frameHandleIndices, the angle tables, oppositeHandle and resized all rely
// on it, so a reordering has to be made in all of them.
QList<Point> AnnotationCanvasView::handlePoints(const Rect& r)
{
    return {{r.minX(), r.maxY()}, {r.maxX(), r.maxY()}, {r.maxX(), r.minY()}, {r.minX(), r.minY()},
            {r.midX(), r.maxY()}, {r.maxX(), r.midY()}, {r.midX(), r.minY()}, {r.minX(), r.midY()}};
}

// The numbers index handlePoints, and selectionHandleTarget tries them in this order, so where two
// handles of a tiny frame overlap the earlier one wins.
QList<int> AnnotationCanvasView::frameHandleIndices(Kind kind)
{
    switch (kind) {
    case Kind::text:
        return {5, 7}; // a text box is resized in width only
    case Kind::step:
        return {0, 1, 2, 3};
    default:
        return {0, 1, 2, 3, 4, 5, 6, 7};
    }
}

// Group members offer fewer handles than a single selection: two ends for a segment, two sides for
// a text, four corners for the rest. The position in the returned list is not a frame handle index
// for texts; handleSelectMouseDown translates it.
QList<Point> AnnotationCanvasView::memberHandlePoints(const Annotation& a) const
{
    if (isSegment(a.kind)) {
        if (a.points.isEmpty())
            return {};
        return {a.points.first(), a.points.last()};
    }
    const QList<Point> h = handlePoints(EditorViewModel::visualBounds(a));
    if (a.kind == Kind::text)
        return {h[5], h[7]};
    return {h[0], h[1], h[2], h[3]};
}

double AnnotationCanvasView::tailReach(const Annotation& a) const
{
    // The reach is the larger of a fixed grab radius and one that follows the font. With a font
    // size of 20 and a scale of 1 it is 1.3 * 17 = 22.1; at a scale of 0.25 the fixed part, 28,
    // takes over. The floor keeps a scale of zero from dividing.
    const double s = std::max(0.0001, m_vm.fitScale());
    return std::max(7 / s, 1.3 * std::max(12.0, 0.85 * a.fontSize));
}

// The tests run from most to least specific and the first match wins, so their order decides
// overlaps. Nothing is changed here, which lets the inline editor ask the same question while a
// text is being edited.
std::optional<Target> AnnotationCanvasView::selectionHandleTarget(Point p) const
{
    const auto a = m_vm.selectedAnnotation();
    const auto frame = m_vm.selectionFrame();
    if (m_vm.selectedIDs().size() != 1 || !a || !frame)
        return std::nullopt;
    const double theta = a->isRotatable() ? a->rotation : 0;
    // The radius is in content points: 7 at a scale of 1, 14 at a scale of 0.5.
    const double r = 7 / std::max(0.0001, m_vm.fitScale());

    // Points of a segment are compared with the pointer as they are, without unrotating. The ends
    // come before the curve handle, so a very short arrow can still be stretched. A miss ends the
    // search, as a segment has no frame to grab.
    if (isSegment(a->kind)) {
        if (!a->points.isEmpty()) {
            if (distance(p, a->points.first()) < r)
                return Target{Target::Kind::endpoint, 0, 0};
            if (distance(p, a->points.last()) < r)
                return Target{Target::Kind::endpoint, 1, 0};
            if (a->kind == Kind::arrow) {
                if (const auto mid = a->segmentMidpoint(); mid && distance(p, *mid) < r)
                    return Target{Target::Kind::curve, 0, 0};
            }
        }
        return std::nullopt;
    }
    if (a->kind == Kind::text && a->textStyle == Annotation::TextStyle::bubble && distance(p, a->bubbleTailTip()) < tailReach(*a))
        return Target{Target::Kind::tail, 0, 0};

    // The frame is stored unrotated, so the pointer is turned back into its space instead of
    // turning every handle. The returned angle adds theta again because it describes a direction
    // on screen.
    const Point q = a->unrotated(p);
    const QList<Point> handles = handlePoints(*frame);
    for (int i : frameHandleIndices(a->kind)) {
        if (distance(q, handles[i]) < r)
            return Target{Target::Kind::frame, i, theta + kAxisAngle[i] * kDegrees};
    }
    if (a->isRotatable()) {
        // Rotation zones lie outside the frame only. A press inside it, or within 2 points of its
        // edge, is left to move the body even when a corner is near. At a scale of 1 the zone
        // reaches 14 points from the corner, and the inner 7 already belong to the resize handle.
        if (frame->insetBy(-2, -2).contains(q))
            return std::nullopt;
        for (int j = 0; j < 4; ++j) {
            if (distance(q, handles[j]) < 2 * r)
                return Target{Target::Kind::rotate, j, theta + kCornerAngle[j] * kDegrees};
        }
    }
    return std::nullopt;
}

// Starts either a box drag or a drag session and returns true, or returns false with the gesture
// state untouched so that the caller can try the next thing under the pointer.
bool AnnotationCanvasView::beginSelectionHandleDrag(Point p)
{
    const auto target = selectionHandleTarget(p);
    const auto a = m_vm.selectedAnnotation();
    const auto frame = m_vm.selectionFrame();
    if (!target || !a || !frame)
        return false;
    switch (target->kind) {
    case Target::Kind::frame:
        // The copy of the annotation and the frame at the press are what handleBoxDrag computes
        // from at each step, so they must be taken before anything moves.
        m_boxDrag = BoxDrag{BoxDrag::Mode::scale, target->index, p, *frame, {*a}, false, 0};
        break;
    case Target::Kind::rotate:
        // Subtracting the current rotation leaves the corner's own direction, 135 degrees for
        // corner 0. boxRotate adds the new angle to it for the cursor; without the subtraction the
        // rotation would count twice.
        m_boxDrag = BoxDrag{BoxDrag::Mode::rotate, 0, p, *frame, {*a}, false, target->angle - a->rotation};
        break;
    case Target::Kind::endpoint: {
        const int i = target->index == 0 ? 0 : int(a->points.size()) - 1;
        // The offset keeps the end from jumping under the pointer. An end at (100, 50) pressed at
        // (103, 48) gives (3, -2), and a pointer at (110, 60) then puts the end at (107, 62).
        const Size offset = i >= 0 && i < a->points.size() ? minus(p, a->points[i]) : Size{};
        m_dragSession = DragSession{a->id, Handle::endpoint(target->index), p, {}, offset};
        break;
    }
    case Target::Kind::curve:
    case Target::Kind::tail: {
        const Handle handle{target->kind == Target::Kind::curve ? Handle::Kind::curve : Handle::Kind::tail, 0};
        m_dragSession = DragSession{a->id, handle, p, {}, grabOffset(*a, handle, p)};
        break;
    }
    }
    // The undo step is pushed by the first move, so a press released in place leaves none.
    m_didPushUndo = false;
    return true;
}

// Works on an annotation that need not be selected yet, so one press can both select a bubble and
// pull its tail.
std::optional<Handle> AnnotationCanvasView::directGrabHandle(const Annotation& a, Point p) const
{
    if (a.kind == Kind::text && a.textStyle == Annotation::TextStyle::bubble && distance(p, a.bubbleTailTip()) < tailReach(a))
        return Handle{Handle::Kind::tail, 0};
    return std::nullopt;
}

// A body needs no offset because its drag is measured from the press point. An annotation without
// points or midpoint yields zero, and the handle then goes straight to the pointer.
Size AnnotationCanvasView::grabOffset(const Annotation& a, const Handle& handle, Point p)
{
    switch (handle.kind) {
    case Handle::Kind::endpoint: {
        const qsizetype i = handle.index == 0 ? 0 : a.points.size() - 1;
        return i >= 0 && i < a.points.size() ? minus(p, a.points[i]) : Size{};
    }
    case Handle::Kind::body:
        return {};
    case Handle::Kind::curve: {
        const auto mid = a.segmentMidpoint();
        return mid ? minus(p, *mid) : Size{};
    }
    case Handle::Kind::tail:
        return minus(p, a.bubbleTailTip());
    }
    return {};
}

bool AnnotationCanvasView::midEditGrip(const Annotation& a, Point p) const
{
    if (m_vm.annotationHit(a, p))
        return true;
    const Point q = a.unrotated(p);
    // Divided by the view scale rather than the fitted one, so the margin shrinks in content
    // points as the view zooms in: 8 at a scale of 1, 4 at 2.
    const double grow = 8 / viewScale();
    return a.textRect().insetBy(-grow, -grow).contains(q);
}

void AnnotationCanvasView::emptyPress(Point p)
{
    m_marqueeStart = p;
    // With an empty base, extendMarquee selects just what the rectangle touches.
    m_marqueeBase.clear();
    m_vm.setSelectedIDs({});
    m_dragSession.reset();
}

void AnnotationCanvasView::plainPress(QMouseEvent* event, Point p)
{
    const auto h = m_vm.hitTest(p);
    if (!h) {
        emptyPress(p);
        return;
    }
    if (event->modifiers() & Qt::AltModifier) {
        // When no copy can be made, the press goes on as an ordinary select and drag.
        if (const auto copy = m_vm.duplicateForDrag(*h)) {
            // The duplicate has pushed this gesture's one undo step.
            m_dragSession = DragSession{*copy, Handle{}, p, {}, {}};
            m_didPushUndo = true;
            applyCursor(Qt::ClosedHandCursor);
            return;
        }
    }
    // Selecting comes before the lookup, so the drag session is built from the annotation as it
    // stands after the selection changed.
    m_vm.setSelectedID(*h);
    if (const auto a = annotation(*h)) {
        const Handle handle = directGrabHandle(*a, p).value_or(Handle{});
        m_dragSession = DragSession{*h, handle, p, {}, grabOffset(*a, handle, p)};
    }
    m_didPushUndo = false;
    applyCursor(Qt::ClosedHandCursor);
}

void AnnotationCanvasView::handleSelectMouseDown(QMouseEvent* event, Point p)
{
    if (event->modifiers() & Qt::ShiftModifier) {
        // Handles are tried before toggling, so Shift can also constrain a resize, a turn or an
        // endpoint drag of the selected annotation.
        if (beginSelectionHandleDrag(p))
            return;
        const auto h = m_vm.hitTest(p);
        if (!h) {
            m_marqueeStart = p;
            // The selection at the press is kept as the base, and the marquee adds to it.
            m_marqueeBase = m_vm.selectedIDs();
            m_dragSession.reset();
            return;
        }
        QSet<QUuid> ids = m_vm.selectedIDs();
        if (ids.contains(*h))
            ids.remove(*h);
        else
            ids.insert(*h);
        m_vm.setSelectedIDs(ids);
        // Toggling starts no drag: moving on with the button down leaves the annotations where
        // they are.
        m_dragSession.reset();
        return;
    }
    const auto frame = m_vm.selectionFrame();
    if (!frame) {
        plainPress(event, p);
        return;
    }
    // Copies of the selected annotations at the press, in the model's order. A group move works
    // from them, and that order decides which member's handle wins where two overlap.
    QList<Annotation> originals;
    for (const Annotation& a : m_vm.annotations()) {
        if (m_vm.selectedIDs().contains(a.id))
            originals.append(a);
    }
    const auto boxMove = [&] {
        m_boxDrag = BoxDrag{BoxDrag::Mode::move, 0, p, *frame, originals, false, 0};
        m_didPushUndo = false;
        applyCursor(Qt::ClosedHandCursor);
    };
    if (m_vm.selectedIDs().size() >= 2) {
        const double r = 7 / std::max(0.0001, m_vm.fitScale());
        // Member handles are tried before bodies, so a handle can be grabbed even where another
        // annotation covers it.
        for (const Annotation& m : originals) {
            const QList<Point> handles = memberHandlePoints(m);
            for (int j = 0; j < handles.size(); ++j) {
                if (distance(p, handles[j]) >= r)
                    continue;
                if (isSegment(m.kind)) {
                    const qsizetype i = j == 0 ? 0 : m.points.size() - 1;
                    const Size offset = i >= 0 && i < m.points.size() ? minus(p, m.points[i]) : Size{};
                    m_dragSession = DragSession{m.id, Handle::endpoint(j), p, {}, offset};
                } else {
                    // Translates the list position into a handlePoints index: a text's positions 0
                    // and 1 are its right and left sides, 5 and 7. Other kinds list their corners
                    // in order, so the position is already the index.
                    const int corner = m.kind == Kind::text ? (j == 0 ? 5 : 7) : j;
                    // Only this member is scaled, and the frame must be the same visual bounds its
                    // handles were placed on, because boxScale measures the padding between frame
                    // and geometry from it.
                    m_boxDrag = BoxDrag{BoxDrag::Mode::scale, corner, p, EditorViewModel::visualBounds(m), {m}, false, 0};
                }
                m_didPushUndo = false;
                return;
            }
        }
        // A press on a member moves the whole group. If it is released without moving,
        // endSelectionGesture narrows the selection to what lies under the pointer.
        const auto h = m_vm.hitTest(p);
        if (h && m_vm.selectedIDs().contains(*h))
            boxMove();
        else
            plainPress(event, p);
        return;
    }
    if (beginSelectionHandleDrag(p))
        return;
    // Only the selected annotation is tested, so it can be dragged even when another one covers
    // it. plainPress would take the covering one instead.
    if (const auto a = m_vm.selectedAnnotation(); a && m_vm.annotationHit(*a, p)) {
        boxMove();
        return;
    }
    plainPress(event, p);
}

bool AnnotationCanvasView::handleGrabAwareMouseDown(QMouseEvent* event, Point p)
{
    // False means the press was not taken and nothing was changed.
    if (!editorToolGrabsInk(m_vm.tool()))
        return false;
    if (m_vm.drawsThroughInk || event->modifiers() & (Qt::ShiftModifier | Qt::AltModifier))
        return false;
    if (beginSelectionHandleDrag(p))
        return true;
    if (const auto a = m_vm.selectedAnnotation(); a && m_vm.annotationHit(*a, p)) {
        // A drag session is used here rather than a box move, so a plain click keeps the
        // selection: endSelectionGesture picks again only after a box move.
        m_dragSession = DragSession{a->id, Handle{}, p, {}, {}};
        m_didPushUndo = false;
        applyCursor(Qt::ClosedHandCursor);
        return true;
    }
    const auto h = m_vm.hitTest(p);
    if (!h)
        return false;
    m_vm.setSelectedID(*h);
    // The last committed annotation is remembered only while it is the one being grabbed.
    if (m_vm.lastCommittedID != h)
        m_vm.lastCommittedID.reset();
    if (const auto a = annotation(*h)) {
        const Handle handle = directGrabHandle(*a, p).value_or(Handle{});
        m_dragSession = DragSession{*h, handle, p, {}, grabOffset(*a, handle, p)};
    }
    m_didPushUndo = false;
    applyCursor(Qt::ClosedHandCursor);
    return true;
}

void AnnotationCanvasView::extendMarquee(Point p)
{
    // The marquee start must be set before this is called.
    const Point m = *m_marqueeStart;
    m_marqueeRect = Rect(std::min(p.x, m.x), std::min(p.y, m.y), std::abs(p.x - m.x), std::abs(p.y - m.y));
    // The selection is rebuilt from the base at each step, so annotations drop out again when the
    // rectangle shrinks away from them.
    m_vm.setSelectedIDs(m_marqueeBase | m_vm.ids(*m_marqueeRect));
    redraw();
}

// Needs an active drag session. Body moves are applied as differences between steps, while
// endpoints, curve and tail are set to absolute positions.
void AnnotationCanvasView::applyDragSession(QMouseEvent* event)
{
    DragSession& drag = *m_dragSession;
    const auto a = annotation(drag.annotationID);
    Point p = location(event->position());
    // A pasted image can be dragged beyond the visible area.
    if (drag.handle.kind == Handle::Kind::body && a && a->kind == Kind::image)
        p = unclampedLocation(event->position());
    if (!m_didPushUndo) {
        m_vm.pushUndo();
        m_didPushUndo = true;
    }
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const Point target{p.x - drag.grabOffset.width, p.y - drag.grabOffset.height};
    switch (drag.handle.kind) {
    case Handle::Kind::body: {
        // The delta is the total since the press. Locking the total lets Shift take effect in
        // mid-drag: with (10, 4) applied and a total of (12, 5), the locked delta is (12, 0) and
        // the step (2, -4) undoes the vertical part.
        Size delta = minus(p, drag.startPoint);
        if (shift)
            delta = axisLocked(delta);
        QSet<QUuid> movedIDs{drag.annotationID};
        if (m_vm.selectedIDs().size() >= 2 && m_vm.selectedIDs().contains(drag.annotationID))
            movedIDs = m_vm.selectedIDs();
        // Rulers limit how far the whole set may move. The clamp takes the total delta, so their
        // starting points are recovered by taking off what has been applied so far.
        QList<Annotation> rulersAtStart;
        for (const Annotation& m : m_vm.annotations()) {
            if (m.kind != Kind::measure || !movedIDs.contains(m.id))
                continue;
            Annotation start = m;
            for (Point& q : start.points)
                q = {q.x - drag.appliedDelta.width, q.y - drag.appliedDelta.height};
            rulersAtStart.append(start);
        }
        if (!rulersAtStart.isEmpty())
            delta = m_vm.deltaClampedToImage(delta, rulersAtStart);
        // Storing the clamped total keeps the steps free of drift. With 10 applied, a pointer
        // total of 14 and a clamp at 12, the step is 2 and 12 is remembered, so coming back to 11
        // moves by -1.
        const Size step{delta.width - drag.appliedDelta.width, delta.height - drag.appliedDelta.height};
        for (const QUuid& id : movedIDs)
            m_vm.translate(id, step);
        drag.appliedDelta = delta;
        break;
    }
    case Handle::Kind::endpoint: {
        if (!a)
            break;
        Point to = target;
        // Snapping needs exactly two points, since it turns one end about the other.
        if (a->points.size() == 2) {
            if (a->kind == Kind::measure) {
                to = snappedRulerEndpoint(*a, drag.handle.index, target, !(event->modifiers() & Qt::ControlModifier));
            } else if (shift && (a->kind == Kind::arrow || a->kind == Kind::line)) {
                const Point o = drag.handle.index == 0 ? a->points[1] : a->points[0];
                const double length = distance(target, o);
                if (length > 0) {
                    constexpr double step = std::numbers::pi / 4;
                    // Rounds the direction to a multiple of 45 degrees and keeps the length. From
                    // (0, 0), a target of (10, 4) lies at about 21.8 degrees and 10.77 long, so
                    // the end goes to (10.77, 0).
                    const double angle = std::round(std::atan2(target.y - o.y, target.x - o.x) / step) * step;
                    to = {o.x + length * std::cos(angle), o.y + length * std::sin(angle)};
                }
            }
        }
        // The handle index is 0 or 1, while the model wants a position in the point list, so 1
        // becomes the last point.
        const int index = drag.handle.index == 0 ? 0 : int(a->points.size()) - 1;
        m_vm.moveEndpoint(drag.annotationID, index, to);
        break;
    }
    case Handle::Kind::curve:
        m_vm.setCurveControl(drag.annotationID, target);
        break;
    case Handle::Kind::tail:
        m_vm.setBubbleTail(drag.annotationID, target);
        break;
    }
    redraw();
}

void AnnotationCanvasView::endSelectionGesture(Point releasePoint)
{
    // The moved flag stays set once a box has shifted, so dragging out and back is not a click. An
    // open inline editor also prevents the new pick, which would otherwise change the selection
    // during the edit.
    if (m_boxDrag && m_boxDrag->mode == BoxDrag::Mode::move && !m_boxDrag->moved && !m_inlineEditor) {
        // A click on a selected group selects the topmost annotation under the pointer alone.
        const auto h = m_vm.hitTest(releasePoint);
        if (h)
            m_vm.setSelectedID(*h);
        else
            m_vm.setSelectedIDs({});
    }
    // All gesture state goes together, since a leftover session or marquee would carry into the
    // next press.
    m_marqueeStart.reset();
    m_marqueeRect.reset();
    m_marqueeBase.clear();
    m_dragSession.reset();
    m_boxDrag.reset();
    m_didPushUndo = false;
    redraw();
}
