// Drawing new annotations: starting, growing and abandoning one, the annotation finished last,
// step numbers and typed text.

#include "Editor/EditorViewModel.h"

#include "Platform/DefaultsStore.h"
#include "Settings/PreferenceKeys.h"
#include "Settings/Preferences.h"

#include <algorithm>
#include <cmath>

using Platform::Point;
using Platform::Rect;
using Kind = Annotation::Kind;

namespace {

// A drawing starts in begin, which saves an undo entry and appends the new annotation to the end
// of the list. While the pointer moves, extend rewrites that last entry, and cancelActiveDraw goes
// back to the saved entry. The annotation finished last is remembered by id, and can be selected
// or deleted while nothing else is selected. Typed text and step numbers are changed later by id,
// and an unknown id is ignored.
constexpr std::int64_t kLargestStepNumber = 99;

// The top-left corner of a text box as it shows on screen, turned about the box's centre.
Point shownTopLeft(const Rect& box, double rotation)
{
    const double cx = box.midX();
    const double cy = box.midY();
    const double x = box.minX() - cx;
    const double y = box.maxY() - cy;
    return {cx + x * std::cos(rotation) - y * std::sin(rotation), cy + x * std::sin(rotation) + y * std::cos(rotation)};
}

} // namespace

double EditorViewModel::newTextFontSize() const
{
    // At least 14 points on screen and 14 pixels in the exported image.
    return std::max({m_lineWidth * 5, 14.0, 14 / std::max(0.0001, m_exportScale)});
}

std::optional<QUuid> EditorViewModel::begin(Point at)
{
    const auto kind = editorToolAnnotationKind(m_tool);
    if (!kind)
        return std::nullopt;
    // Must come before the list or step counter changes, as cancelActiveDraw relies on this entry
    // to undo them.
    pushUndo();
    setSelectedID(std::nullopt);
    lastCommittedID.reset();

    Annotation a;
    a.kind = *kind;
    const bool onePoint = *kind == Kind::pen || *kind == Kind::highlighter || *kind == Kind::step || *kind == Kind::text;
    // Two-point kinds start with both ends at the press, so extend has a second point to move.
    a.points = onePoint ? QList<Point>{at} : QList<Point>{at, at};
    a.colorHex = m_colorHex;
    a.lineWidth = m_lineWidth;
    switch (*kind) {
    case Kind::text:
        a.fontSize = newTextFontSize();
        a.textStyle = m_textStyle;
        // On an 800 x 600 display this is min(400, 960) = 400; on a wide 2000 x 400 one, height
        // decides: min(1000, 640) = 640.
        a.wrapCap = std::min(m_displaySize.width * 0.5, m_displaySize.height * 1.6);
        break;
    case Kind::step:
        a.stepNumber = stepCounter++;
        break;
    case Kind::rectangle:
        a.fillStyle = m_fillStyle;
        a.rounded = m_roundedCorners;
        break;
    case Kind::ellipse:
        a.fillStyle = m_fillStyle;
        break;
    case Kind::spotlight:
        a.dimLevel = Preferences::shared().defaults().doubleValue(PreferenceKeys::annotationDimLevel);
        break;
    default:
        break;
    }
    // A stroke can only snap to text once it is known.
    if (*kind == Kind::highlighter && !m_ocrResult && !m_isRunningOCR && !didAttemptHighlighterOCR)
        runOCR(false);
    QList<Annotation> list = m_annotations;
    list.append(a);
    setAnnotations(list);
    return a.id;
}

void EditorViewModel::extend(Point to, bool constrain)
{
    if (m_annotations.isEmpty())
        return;
    // The annotation being drawn is taken to be the last, where begin put it; appending another in
    // mid-stroke would redirect the drag.
    const qsizetype last = m_annotations.size() - 1;
    Annotation a = m_annotations[last];
    switch (a.kind) {
    case Kind::pen:
        a.points.append(to);
        break;
    case Kind::highlighter: {
        a.points.append(to);
        const bool wasFreehand = a.snappedRects.isEmpty();
        // Snapping is worked out afresh from the whole path, not just the new point.
        a.snappedRects = snappedHighlightRects(a.points);
        // Decided once, when the stroke first snaps.
        if (wasFreehand && !a.snappedRects.isEmpty())
            a.highlightOnDark = isDarkBackground(a.snappedRects);
        break;
    }
    case Kind::step:
        // A step has a single point, so dragging moves it.
        a.points = {to};
        break;
    case Kind::text:
        return;
    default: {
        Point end = to;
        if (constrain && !a.points.isEmpty())
            end = constrained(a.points.first(), to, a.kind);
        if (a.points.size() < 2)
            a.points.append(end);
        else
            a.points[1] = end;
        break;
    }
    }
    replaceAnnotation(last, a);
}

void EditorViewModel::cancelActiveDraw()
{
    if (m_undoStack.isEmpty())
        return;
    // Takes the newest undo entry, so nothing else may push one between begin and this call.
    restore(m_undoStack.takeLast());
    lastCommittedID.reset();
    // Gives back the number that begin took if the abandoned drawing was a step.
    recomputeStepCounter();
    refreshHistoryFlags();
}

bool EditorViewModel::promoteLastCommittedToSelection()
{
    // The id can outlive its annotation, hence the lookup in the list.
    if (!m_selectedIDs.isEmpty() || !lastCommittedID || !indexOf(*lastCommittedID))
        return false;
    setTool(EditorTool::select);
    setSelectedID(*lastCommittedID);
    lastCommittedID.reset();
    return true;
}

bool EditorViewModel::deleteLastCommitted()
{
    if (!m_selectedIDs.isEmpty() || !lastCommittedID || !indexOf(*lastCommittedID))
        return false;
    deleteAnnotations({*lastCommittedID});
    lastCommittedID.reset();
    return true;
}

void EditorViewModel::setStepNumber(const QUuid& id, std::int64_t number)
{
    const auto index = indexOf(id);
    if (!index || m_annotations[*index].kind != Kind::step)
        return;
    pushUndo();
    Annotation a = m_annotations[*index];
    // 150 becomes 99 and -3 becomes 0.
    a.stepNumber = std::clamp<std::int64_t>(number, 0, kLargestStepNumber);
    replaceAnnotation(*index, a);
    recomputeStepCounter();
}

void EditorViewModel::updateText(const QUuid& id, const QString& text)
{
    const auto index = indexOf(id);
    if (!index)
        return;
    Annotation a = m_annotations[*index];
    const Rect before = a.textRect();
    a.text = text;
    // Rotation is about the centre, which shifts as the text box resizes, so unrotated text needs
    // no correction.
    if (a.kind == Kind::text && a.rotation != 0) {
        const Rect after = a.textRect();
        if (before.size != after.size) {
            const Point was = shownTopLeft(before, a.rotation);
            const Point now = shownTopLeft(after, a.rotation);
            // Keeps the visible corner still while typing. At a half turn, a box growing
            // rightwards from 100 to 140 wide would move its corner from x = 100 to 140, so the
            // points shift by -40.
            for (Point& p : a.points)
                p = {p.x + was.x - now.x, p.y + was.y - now.y};
        }
    }
    replaceAnnotation(*index, a);
}

void EditorViewModel::dropIfEmptyText(const QUuid& id)
{
    const auto index = indexOf(id);
    if (!index)
        return;
    const Annotation& a = m_annotations[*index];
    // Text of nothing but whitespace counts as empty; other kinds are left alone.
    if (a.kind != Kind::text || !a.text.trimmed().isEmpty())
        return;
    QList<Annotation> list = m_annotations;
    list.removeAt(*index);
    setAnnotations(list);
}
