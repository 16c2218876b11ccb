// The primary button: what a press, a drag and a release mean, in a fixed order of tests (pan,
// inline text, live text, double-click, then the tool), and the gestures no other part owns:
// drawing with the drawing tools, placing steps, creating text and the highlighter eraser.

#include "Editor/Canvas/AnnotationCanvasView.h"

#include "Editor/Canvas/InlineTextEditor.h"

#include <QMouseEvent>

#include <cmath>

using Platform::Point;
using Kind = Annotation::Kind;
using Target = AnnotationCanvasView::HandleTarget::Kind;

namespace {

// The distance a drawing press must travel, at the fitted scale, to count as a drag.
constexpr double kDrawThreshold = 3.0;

} // namespace

// Qt sends a double-click as press, release, double-click, release, so the first click of a pair
// has already run its full course with a count of 1 when buttonDown receives 2.
void AnnotationCanvasView::mousePressEvent(QMouseEvent* event) { buttonDown(event, 1); }

// A second press in quick succession arrives as a double-click.
void AnnotationCanvasView::mouseDoubleClickEvent(QMouseEvent* event) { buttonDown(event, 2); }

// The modifiers are stored before any dispatch, as in the move and release handlers, so code that
// reads m_modifiers sees the state of the current event.
void AnnotationCanvasView::buttonDown(QMouseEvent* event, int clickCount)
{
    m_modifiers = event->modifiers();
    if (event->button() == Qt::MiddleButton)
        beginPan(event->scenePosition());
    else if (event->button() == Qt::LeftButton)
        press(event, clickCount);
    else
        event->ignore();
}

void AnnotationCanvasView::mouseMoveEvent(QMouseEvent* event)
{
    m_modifiers = event->modifiers();
    // The left button is tested first, so with both buttons down the move goes to drag, which
    // itself continues a pan if one is running.
    if (event->buttons() & Qt::LeftButton)
        drag(event);
    else if (event->buttons() & Qt::MiddleButton && m_panLastWindowPoint)
        panStep(event->scenePosition());
    else if (event->buttons() == Qt::NoButton)
        hover(event);
    else
        QWidget::mouseMoveEvent(event);
}

void AnnotationCanvasView::mouseReleaseEvent(QMouseEvent* event)
{
    m_modifiers = event->modifiers();
    if (event->button() == Qt::MiddleButton) {
        if (m_panLastWindowPoint)
            endPan();
        return;
    }
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    release(event);
}

void AnnotationCanvasView::hover(QMouseEvent* event)
{
    // Plain movement counts only in the active window.
    if (!isActiveWindow())
        return;
    // The live ruler depends on the pointer's place, so it is measured again on each move while a
    // measure key is held.
    if (m_vm.tool() == EditorTool::measure && !m_heldMeasureKeys.isEmpty()) {
        recomputeMeasurement();
        redraw();
    }
    refreshHoverCursor(event->position());
}

// Only this path records a draw start. release relies on that: an active annotation without a
// start, such as new text, is not put through the click-or-drag test.
void AnnotationCanvasView::startDrawing(Point p)
{
    m_activeID = m_vm.begin(p);
    m_activeDrawStart = p;
    m_activeDrawMoved = false;
}

// Each test may end the press before the tool sees it, so their order is part of the behaviour.
// Panning with space comes before text editing, which lets the view move while an editor stays
// open.
void AnnotationCanvasView::press(QMouseEvent* event, int clickCount)
{
    // An open inline editor keeps the keyboard focus; taking it here would disturb the editing
    // that the tests below may continue.
    if (!m_inlineEditor)
        setFocus(Qt::MouseFocusReason);
    if (m_spaceHeld) {
        beginPan(event->scenePosition());
        return;
    }
    const Point p = location(event->position());

    if (m_inlineEditor) {
        const auto target = selectionHandleTarget(p);
        if (target && (target->kind == Target::frame || target->kind == Target::rotate || target->kind == Target::tail)) {
            // The editor stays open while its text box is resized, turned or its tail moved.
            if (beginSelectionHandleDrag(p)) {
                m_editingIsNew = false;
                return;
            }
        } else if (m_editingID) {
            // Away from the handles, a grip on the edited text moves the whole box. The drag
            // starts from the current bounds and a copy of the annotation.
            if (const auto a = annotation(*m_editingID); a && midEditGrip(*a, p)) {
                m_editingIsNew = false;
                m_boxDrag = BoxDrag{BoxDrag::Mode::move, 0, p, EditorViewModel::visualBounds(*a), {*a}, false, 0};
                m_didPushUndo = false;
                applyCursor(Qt::ClosedHandCursor);
                return;
            }
        }
        // A true result uses up the press. Otherwise the press carries on to the tool, so one
        // click can close the editor and begin something new.
        if (finishTextEditing())
            return;
    }

    if (m_vm.showLiveText() && !imageRect().contains(p))
        return;

    const EditorTool tool = m_vm.tool();
    // Crop and measure are left out so that a double-click there reaches their own press code;
    // crop is given the click count.
    if (clickCount == 2 && tool != EditorTool::crop && tool != EditorTool::measure) {
        if (const auto id = m_vm.hitTest(p)) {
            if (const auto a = annotation(*id); a && a->kind == Kind::text) {
                m_vm.setSelectedID(*id);
                beginTextEditing(*id, false);
                return;
            }
        }
    }

    switch (tool) {
    case EditorTool::select:
        handleSelectMouseDown(event, p);
        break;
    case EditorTool::crop:
        cropPress(p, clickCount);
        break;
    case EditorTool::measure:
        measurePress(p);
        break;
    case EditorTool::highlighter:
        // With Alt the highlighter erases. The session starts with the pressed point only, and the
        // annotations are untouched until drag takes the snapshot.
        if (event->modifiers() & Qt::AltModifier)
            m_eraseSession = EraseSession{{p}, false};
        else
            startDrawing(p);
        break;
    case EditorTool::step:
        // Pressing on something that can be grabbed takes precedence over placing a step, just as
        // it does for the drawing tools below.
        if (!handleGrabAwareMouseDown(event, p)) {
            if (const auto id = m_vm.begin(p)) {
                m_vm.lastCommittedID = *id;
                m_vm.drawsThroughInk = false;
            }
        }
        // A step is complete on the press; a drag after it does nothing.
        m_activeID.reset();
        break;
    case EditorTool::text: {
        const auto hit = m_vm.hitTest(p);
        // Existing text under the pointer is reopened; elsewhere a new text is begun and its
        // editor opened as new. The flag passed to beginTextEditing tells the two apart.
        if (const auto a = hit ? annotation(*hit) : std::nullopt; a && a->kind == Kind::text) {
            m_vm.setSelectedID(*hit);
            beginTextEditing(*hit, false);
        } else if (const auto id = m_vm.begin(p)) {
            m_activeID = *id;
            beginTextEditing(*id, true);
        }
        break;
    }
    case EditorTool::arrow:
    case EditorTool::line:
    case EditorTool::pen:
    case EditorTool::rectangle:
    case EditorTool::rectangleFilled:
    case EditorTool::ellipse:
    case EditorTool::blur:
    case EditorTool::pixelate:
    case EditorTool::spotlight:
        if (!handleGrabAwareMouseDown(event, p))
            startDrawing(p);
        break;
    }
    redraw();
}

// Continues whatever press started, testing in order: pan, eraser, ruler, crop, selection
// gestures, drawing. A ruler being moved or resized has a drag session, so it passes by the
// measure branch and is handled with the selection gestures.
void AnnotationCanvasView::drag(QMouseEvent* event)
{
    if (m_panLastWindowPoint) {
        panStep(event->scenePosition());
        return;
    }
    if (m_eraseSession) {
        m_eraseSession->points.append(location(event->position()));
        // One undo step per stroke, taken once it moves: a click erases nothing.
        if (!m_eraseSession->didSnapshot) {
            m_vm.beginHighlightErase();
            m_eraseSession->didSnapshot = true;
        }
        // Receives the whole path so far, not just the newest point.
        m_vm.updateHighlightErase(m_eraseSession->points);
        redraw();
        return;
    }
    const EditorTool tool = m_vm.tool();
    if (tool == EditorTool::measure && !m_dragSession && !m_boxDrag) {
        // With no ruler being dragged, for instance after a click kept the live one, the move
        // counts as hovering and the live ruler goes on following the pointer.
        if (m_measureDrag)
            updateMeasureDrag(event);
        else
            hover(event);
        return;
    }
    const Point p = location(event->position());
    if (tool == EditorTool::crop && m_cropSession) {
        cropDrag(p);
        return;
    }
    if (tool == EditorTool::select || m_boxDrag || m_dragSession) {
        if (m_marqueeStart)
            extendMarquee(p);
        else if (m_boxDrag)
            handleBoxDrag(event);
        else if (m_dragSession)
            applyDragSession(event);
        return;
    }
    if (!m_activeID)
        return;
    // The distance is judged at the fitted scale and not the current zoom, so the same content
    // distance counts at every zoom: at a fitted scale of 0.5 it takes 6 content points to reach
    // 3. The flag is never cleared during the stroke.
    if (m_activeDrawStart
        && std::hypot(p.x - m_activeDrawStart->x, p.y - m_activeDrawStart->y) * m_vm.fitScale() >= kDrawThreshold)
        m_activeDrawMoved = true;
    m_vm.extend(p, event->modifiers() & Qt::ShiftModifier);
    redraw();
}

// Ends the gesture in much the same order as drag, so the part that handled the moves also handles
// the release.
void AnnotationCanvasView::release(QMouseEvent* event)
{
    if (m_panLastWindowPoint) {
        endPan();
        return;
    }
    if (m_eraseSession) {
        // The baseline exists only if the stroke moved, since drag takes it on the first move.
        if (m_eraseSession->didSnapshot)
            m_vm.eraseBaseline.reset();
        m_eraseSession.reset();
        redraw();
        return;
    }
    const EditorTool tool = m_vm.tool();
    if (tool == EditorTool::crop) {
        cropRelease();
        return;
    }
    if (m_measureDrag) {
        measureRelease(event);
        return;
    }
    if (tool == EditorTool::select || m_boxDrag || m_dragSession) {
        if (m_activeID) {
            m_vm.lastCommittedID = m_activeID;
            m_activeID.reset();
        }
        endSelectionGesture(location(event->position()));
        // A handle or move drag can run while text is being edited; the keyboard then goes back to
        // the editor so typing can continue.
        if (m_inlineEditor) {
            m_inlineEditor->setFocus(Qt::OtherFocusReason);
            return;
        }
        refreshHoverCursor(event->position());
        return;
    }
    if (m_activeID) {
        const QUuid id = *m_activeID;
        const auto commit = [&] {
            m_vm.lastCommittedID = id;
            m_vm.drawsThroughInk = false;
            // A stroke over text may merge into an earlier highlight, which then is the one kept.
            if (tool == EditorTool::highlighter)
                m_vm.finalizeHighlighter(id);
        };
        // Keeps the annotation if it had no draw start or travelled far enough; anything shorter
        // is treated as a click below.
        if (!m_activeDrawStart || m_activeDrawMoved) {
            commit();
        } else if (const auto a = annotation(id); a && a->kind == Kind::text) {
            commit();
        } else {
            // A click: the begun annotation goes, with its undo step.
            m_vm.cancelActiveDraw();
            // For these tools a click means choosing what lies under the pointer. The begun
            // annotation must be cancelled before the hit test, or the test could find it instead
            // of what was clicked.
            if (editorToolGrabsInk(tool)) {
                m_vm.setTool(EditorTool::select);
                const auto hit = m_vm.hitTest(location(event->position()));
                if (hit)
                    m_vm.setSelectedID(*hit);
                applyCursor(baseCanvasCursor());
            }
        }
    }
    // Cleared on both outcomes, so that the next drag cannot extend a finished or cancelled
    // annotation.
    m_activeID.reset();
    m_activeDrawStart.reset();
    redraw();
    refreshHoverCursor(event->position());
}
