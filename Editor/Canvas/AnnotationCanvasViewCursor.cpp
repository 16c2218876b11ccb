// The pointer always tells what a press would do there: draw, grab, resize along an axis,
// rotate, bend, type or pan. A base cursor follows the tool; the hover refresh sets the cursor
// for what lies under the pointer; gestures set theirs directly while they own it.

#include "Editor/Canvas/AnnotationCanvasView.h"

#include "Editor/Canvas/CanvasCursors.h"
#include "Editor/Canvas/InlineTextEditor.h"

#include <cmath>
#include <numbers>

using Platform::Point;
using Kind = Annotation::Kind;
using Target = AnnotationCanvasView::HandleTarget::Kind;

namespace {

constexpr double kDegree = std::numbers::pi / 180;

// Bitmap cursors all share one shape value, so for them the pixmap cache keys decide. Two pictures
// that look alike but were built separately have different keys and count as different cursors.
bool sameCursor(const QCursor& a, const QCursor& b)
{
    if (a.shape() != b.shape())
        return false;
    return a.shape() != Qt::BitmapCursor || a.pixmap().cacheKey() == b.pixmap().cacheKey();
}

// A ruler's axis: vertical when it runs more up than across.
double measureAxisAngle(const Annotation& a)
{
    // Without exactly two points there is no axis, and the ruler counts as horizontal.
    if (a.points.size() != 2)
        return 0;
    const double dx = a.points[1].x - a.points[0].x;
    const double dy = a.points[1].y - a.points[0].y;
    // Only the lengths matter, not the direction: dx 3 and dy -8 give a quarter turn. An exact
    // diagonal counts as horizontal, because the comparison is strict.
    return std::abs(dy) > std::abs(dx) ? std::numbers::pi / 2 : 0;
}

} // namespace

void AnnotationCanvasView::applyCursor(const QCursor& cursor)
{
    // An equal cursor is not set again, so callers can ask for one on any event without checking
    // first.
    if (!sameCursor(this->cursor(), cursor))
        setCursor(cursor);
}

QPointF AnnotationCanvasView::pointerPosition() const { return QPointF(mapFromGlobal(QCursor::pos())); }

// Alt is read from m_modifiers, which flagsChanged() keeps current, so pressing or releasing it
// can change the highlighter's cursor without a pointer move.
QCursor AnnotationCanvasView::toolCursor() const
{
    switch (m_vm.tool()) {
    case EditorTool::select:
        return Qt::ArrowCursor;
    case EditorTool::highlighter:
        return m_modifiers & Qt::AltModifier ? CanvasCursors::highlighterEraser() : CanvasCursors::highlighter();
    default:
        return Qt::CrossCursor;
    }
}

// The order is the priority: an open style popover beats a pan, and a pan beats a held Space.
// Space can still be down during the pan, so testing it first would show the open hand in
// mid-drag.
QCursor AnnotationCanvasView::baseCanvasCursor() const
{
    if (m_vm.stylePopoverCount() > 0)
        return Qt::ArrowCursor;
    if (m_panLastWindowPoint)
        return Qt::ClosedHandCursor;
    if (m_spaceHeld)
        return Qt::OpenHandCursor;
    return toolCursor();
}

// True while a gesture is under way. refreshHoverCursor() then leaves the cursor alone, so state
// for a new gesture that sets its own cursor belongs in this list.
bool AnnotationCanvasView::gestureOwnsCursor() const
{
    return m_dragSession || m_boxDrag || m_marqueeStart || m_cropSession || m_eraseSession || m_activeID || m_measureDrag
        || m_panLastWindowPoint || m_pinchActive;
}

// Returns true when it has chosen the cursor, and false when the choice belongs to something else.
// Without a text editor open, hoverCursor() makes the whole decision.
bool AnnotationCanvasView::refreshHoverCursor(QPointF p)
{
    if (m_vm.stylePopoverCount() > 0 || m_spaceHeld || m_vm.showLiveText() || gestureOwnsCursor())
        return false;
    if (!rect().contains(p.toPoint()))
        return false;
    const Point q = location(p);
    if (!m_inlineEditor) {
        applyCursor(hoverCursor(q));
        return true;
    }
    // During text editing only the frame, rotate and tail handles get their own cursors, and they
    // are tested before the editor's rectangle so they win where they overlap it.
    const auto target = selectionHandleTarget(q);
    if (target && target->kind == Target::frame)
        applyCursor(CanvasCursors::resize(target->angle));
    else if (target && target->kind == Target::rotate)
        applyCursor(CanvasCursors::rotate(target->angle));
    else if (target && target->kind == Target::tail)
        applyCursor(Qt::OpenHandCursor);
    else if (m_inlineEditor->geometry().contains(p.toPoint()))
        return false; // the editor shows its own text cursor
    else if (const auto a = m_editingID ? annotation(*m_editingID) : std::nullopt; a && midEditGrip(*a, q))
        applyCursor(Qt::OpenHandCursor);
    else
        applyCursor(Qt::ArrowCursor);
    return true;
}

QCursor AnnotationCanvasView::hoverCursor(Point q) const
{
    // Selection handles come before everything else, so a handle lying over another mark still
    // shows what the handle does.
    if (const auto target = selectionHandleTarget(q)) {
        switch (target->kind) {
        case Target::frame:
            return CanvasCursors::resize(target->angle);
        case Target::rotate:
            return CanvasCursors::rotate(target->angle);
        case Target::endpoint:
            if (const auto a = m_vm.selectedAnnotation(); a && a->kind == Kind::measure)
                return CanvasCursors::resize(measureAxisAngle(*a));
            return Qt::CrossCursor;
        case Target::curve:
            return Qt::CrossCursor;
        case Target::tail:
            return Qt::OpenHandCursor;
        }
    }
    const EditorTool tool = m_vm.tool();
    if (tool == EditorTool::select) {
        if (m_vm.selectedIDs().size() >= 2) {
            // The reach is in content units and grows as the scale shrinks: 7 at scale 1, 14 at
            // scale 0.5. The lower bound prevents division by zero.
            const double r = 7 / std::max(m_vm.fitScale(), 0.0001);
            for (const Annotation& m : m_vm.annotations()) {
                if (!m_vm.selectedIDs().contains(m.id))
                    continue;
                const QList<Point> handles = memberHandlePoints(m);
                for (int j = 0; j < handles.size(); ++j) {
                    if (std::hypot(q.x - handles[j].x, q.y - handles[j].y) >= r)
                        continue;
                    if (m.kind == Kind::arrow || m.kind == Kind::line)
                        return Qt::CrossCursor;
                    if (m.kind == Kind::text)
                        return CanvasCursors::resize(0);
                    if (m.kind == Kind::measure)
                        return CanvasCursors::resize(measureAxisAngle(m));
                    // Handles next to each other in the list alternate between the two diagonals:
                    // index 0 gives 135 degrees, index 1 gives 45. The remainder keeps the index
                    // inside the table.
                    constexpr double corners[4] = {135, 45, 135, 45};
                    return CanvasCursors::resize(corners[j % 4] * kDegree);
                }
            }
        }
        return m_vm.hitTest(q) ? QCursor(Qt::OpenHandCursor) : QCursor(Qt::ArrowCursor);
    }
    // A press here grabs what lies under the pointer.
    if (editorToolGrabsInk(tool) && !m_vm.drawsThroughInk && !(m_modifiers & (Qt::ShiftModifier | Qt::AltModifier)) && m_vm.hitTest(q))
        return Qt::OpenHandCursor;
    // With the ruler tool and no live measurement, an existing ruler shows the open hand. Other
    // marks fall through to the base cursor.
    if (tool == EditorTool::measure && !m_liveMeasure) {
        if (const auto hit = m_vm.hitTest(q)) {
            if (const auto a = annotation(*hit); a && a->kind == Kind::measure)
                return Qt::OpenHandCursor;
        }
    }
    return baseCanvasCursor();
}
