// The ruler: a live measurement of the run of similar colour under the pointer while a measure
// key is held (arrows, 1 and 2), kept by a click and stretched edge by edge by scrolling; and a
// dragged ruler locked to one axis whose ends snap to nearby colour edges.

#include "Editor/Canvas/AnnotationCanvasView.h"

#include "Editor/AnnotationDrawing.h"
#include "Platform/DefaultsStore.h"
#include "Settings/PreferenceKeys.h"
#include "Settings/Preferences.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>
#include <cmath>

using Platform::Point;
using Platform::Rect;
using Platform::Size;

namespace {

// The live span, the scrolled steps and the drag snapping all receive the same edge floor, so a
// boundary found by one is judged by the same limit in the others.
constexpr int kSpanTolerance = 24;
constexpr int kEdgeFloor = 6;
constexpr double kSnapReach = 7;     // view points
constexpr double kMoveThreshold = 3; // view points

// Halves go away from zero, so 2.5 gives 3.
std::int64_t rounded(double v) { return std::int64_t(std::round(v)); }

} // namespace

// The kept, the dragged and the live ruler are all built here, which keeps a preview identical to
// what a click or release stores. Both points are content points and their order matters:
// snappedRulerEndpoint treats index 0 as the first and any other index as the last.
Annotation AnnotationCanvasView::rulerAnnotation(Point start, Point end, const QString& label)
{
    Annotation a;
    a.kind = Annotation::Kind::measure;
    a.points = {start, end};
    a.colorHex = QStringLiteral("#E33122");
    a.lineWidth = 1;
    a.text = label;
    a.fontSize = 11;
    a.stepNumber = 1;
    a.fillStyle = Annotation::FillStyle::outline;
    a.textStyle = Annotation::TextStyle::plain;
    a.dimLevel = 0.5;
    return a;
}

// Expects a length in image pixels. Callers holding content points must multiply by the export
// scale first, as the drag code does.
QString AnnotationCanvasView::measureLabelFor(double pixels) const
{
    return EditorViewModel::measureLabel(rounded(pixels), Preferences::shared().measureUnit(), m_vm.capturePixelScale());
}

// Returns a borrowed pointer, null when no sampler could be made. The view owns the sampler and
// replaces it once the base image's cache key changes, so fetch it again for each use. Call this
// before pixelColumn or pixelRow, which read the stored sampler without creating it.
MeasureSampler* AnnotationCanvasView::ensureMeasureSampler()
{
    const qint64 key = m_vm.baseImage().cacheKey();
    if (m_measureSamplerImage != key) {
        // Made once per image, also when it cannot be made, so hovering never copies twice.
        m_measureSampler = MeasureSampler::create(m_vm.baseImage());
        m_measureSamplerImage = key;
    }
    return m_measureSampler.get();
}

// An empty result means the key is not a measure key, and handleMeasureKeyDown then leaves the
// event unhandled.
std::optional<MeasureAxis> AnnotationCanvasView::measureAxis(const QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_2:
        return MeasureAxis::horizontal;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_1:
        return MeasureAxis::vertical;
    default:
        return std::nullopt;
    }
}

// Turns a content x into a pixel index, clamped to the image. At export scale 2, x = 10.4 gives
// 20.8 and so column 20; in an image 100 pixels wide, x = 50 gives 100 and is held at 99. With no
// sampler the result is 0.
std::int64_t AnnotationCanvasView::pixelColumn(double x) const
{
    const double s = std::max(m_vm.exportScale(), 0.0001);
    const std::int64_t last = m_measureSampler ? m_measureSampler->width() - 1 : 0;
    return std::clamp<std::int64_t>(std::int64_t(x * s), 0, std::max<std::int64_t>(last, 0));
}

// Content y grows upward while rows count from the top, hence the flip. With display height 50 and
// scale 2, y = 50 is row 0, and y = 0 gives 100, held at the last row.
std::int64_t AnnotationCanvasView::pixelRow(double y) const
{
    const double s = std::max(m_vm.exportScale(), 0.0001);
    const std::int64_t last = m_measureSampler ? m_measureSampler->height() - 1 : 0;
    return std::clamp<std::int64_t>(std::int64_t((m_vm.displaySize().height - y) * s), 0, std::max<std::int64_t>(last, 0));
}

// Returns true when the key was used up. Keys with Control, Meta or Alt are turned down first, so
// shortcuts on the same keys stay available.
bool AnnotationCanvasView::handleMeasureKeyDown(QKeyEvent* event)
{
    if (event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier | Qt::AltModifier))
        return false;
    if (event->text().toLower() == QLatin1String("p") && (!m_heldMeasureKeys.isEmpty() || m_measureDrag)) {
        Platform::DefaultsStore& defaults = Preferences::shared().defaults();
        const bool points = Preferences::shared().measureUnit() == MeasureUnit::pt;
        defaults.set(PreferenceKeys::measureUnit, points ? QStringLiteral("px") : QStringLiteral("pt"));
        recomputeMeasurement();
        // recomputeMeasurement leaves early during a drag, so the drag's label has to be rebuilt
        // here for the new unit to show before the next pointer move.
        if (m_measureDrag) {
            const Point a = m_measureDrag->start;
            const Point b = m_measureDrag->end;
            m_measureDrag->label = measureLabelFor(std::hypot(b.x - a.x, b.y - a.y) * m_vm.exportScale());
        }
        redraw();
        return true;
    }
    const auto axis = measureAxis(event);
    if (!axis)
        return false;
    // Only a first press is recorded and resets the scrolled steps. Auto-repeat merely measures
    // again; otherwise holding a key would undo the scrolling and fill the list with duplicates.
    const bool held = std::any_of(m_heldMeasureKeys.begin(), m_heldMeasureKeys.end(),
                                  [&](const HeldMeasureKey& k) { return k.key == event->key(); });
    if (!event->isAutoRepeat() && !held) {
        m_measureExtendSteps = 0;
        m_measureScrollRemainder = 0;
        m_heldMeasureKeys.append({event->key(), *axis});
    }
    recomputeMeasurement();
    redraw();
    return true;
}

// Rebuilds the live ruler from the held keys, the pointer and the scrolled steps. The old one is
// dropped first, so every early return leaves no live ruler. It does not repaint; callers do that.
void AnnotationCanvasView::recomputeMeasurement()
{
    m_liveMeasure.reset();
    if (m_vm.tool() != EditorTool::measure || m_measureDrag || m_heldMeasureKeys.isEmpty())
        return;
    // With several measure keys down, the last one in the list decides the axis.
    const MeasureAxis axis = m_heldMeasureKeys.last().axis;
    const QPointF pointer = pointerPosition();
    if (!window() || !QRectF(rect()).adjusted(-1, -1, 1, 1).contains(pointer))
        return;
    const MeasureSampler* sampler = ensureMeasureSampler();
    if (!sampler)
        return;
    const Point at = imageClamped(location(pointer));
    const std::int64_t px = pixelColumn(at.x);
    const std::int64_t py = pixelRow(at.y);
    const auto span = sampler->span(px, py, axis, kSpanTolerance, kEdgeFloor);
    if (!span)
        return;
    const bool horizontal = axis == MeasureAxis::horizontal;
    const std::int64_t cross = horizontal ? py : px;
    // The span holds its first and last pixel, while refineBoundary works on boundaries, where
    // boundary i is the near side of pixel i. Pixels 10 to 19 thus have boundaries 10 and 20; if
    // these refine to 11 and 20, the run becomes 11 to 19. Refined values that leave no pixel
    // between them are ignored.
    std::int64_t a = span->lower;
    std::int64_t b = span->upper;
    const std::int64_t a2 = sampler->refineBoundary(a, axis, cross);
    const std::int64_t b2 = sampler->refineBoundary(b + 1, axis, cross);
    if (a2 < b2) {
        a = a2;
        b = b2 - 1;
    }

    // Scrolled steps move the right end of a horizontal run, the top end of a vertical one.
    const int n = m_measureExtendSteps;
    if (n != 0) {
        const std::int64_t length = horizontal ? sampler->width() : sampler->height();
        // Positive steps lengthen the run and negative ones shorten it. For a horizontal run that
        // means a rising column for n > 0; for a vertical run the top end moves, so growing means
        // a falling row index.
        const int direction = (n > 0) == horizontal ? 1 : -1; // along the pixel index
        int made = 0;
        while (made != n) {
            std::int64_t boundary = horizontal ? b + 1 : a;
            std::int64_t found = -1;
            // Starts one past the current boundary so that a step cannot find the edge it already
            // stands on. The image borders are not tested here; they serve as the fallback when no
            // inner edge qualifies.
            for (std::int64_t i = boundary + direction; i >= 1 && i <= length - 1; i += direction) {
                if (sampler->qualifiesAsEdge(axis, i, cross, kEdgeFloor)) {
                    found = i;
                    break;
                }
            }
            std::int64_t next = found >= 0 ? found : (direction > 0 ? length : 0);
            if (next == boundary)
                break;
            const bool inward = n < 0;
            // An inward step that would reach the fixed end is refused, so at least one pixel
            // stays in the run.
            if (inward && (horizontal ? next <= a : next >= b + 1))
                break;
            boundary = next;
            if (horizontal)
                b = boundary - 1;
            else
                a = boundary;
            made += n > 0 ? 1 : -1;
        }
        // Stores the steps really made, not those asked for. If 5 were requested and only 3 were
        // possible, the count becomes 3, and one step back takes effect at once instead of first
        // working off the surplus.
        m_measureExtendSteps = made;
    }

    const double s = std::max(m_vm.exportScale(), 0.0001);
    const double height = m_vm.displaySize().height;
    LiveMeasure live;
    // The far end uses b + 1, the outer side of the last pixel, so the drawn length matches the
    // label: pixels 11 to 19 run from boundary 11 to 20 and read as 9.
    if (horizontal) {
        live.start = {double(a) / s, at.y};
        live.end = {double(b + 1) / s, at.y};
    } else {
        live.start = {at.x, height - double(a) / s};
        live.end = {at.x, height - double(b + 1) / s};
    }
    live.label = measureLabelFor(double(b - a + 1));
    m_liveMeasure = live;
}

// Collects fractional scrolling until it makes whole steps. Two deltas of 0.6 add up to 1.2: one
// step is taken and 0.2 is carried over. Truncation goes toward zero, so both directions behave
// alike.
void AnnotationCanvasView::scrubMeasure(double delta)
{
    m_measureScrollRemainder += delta;
    const int steps = int(std::trunc(m_measureScrollRemainder));
    if (steps == 0)
        return;
    m_measureScrollRemainder -= steps;
    m_measureExtendSteps += steps;
    recomputeMeasurement();
    redraw();
}

// Tries four meanings in order: keep the live ruler, grab a handle of the selected ruler, move a
// ruler under the pointer, start a new one. Handles come before the hit test, otherwise a press on
// an end could move the whole ruler.
void AnnotationCanvasView::measurePress(Point p)
{
    if (m_liveMeasure) {
        // The live ruler stays on screen while its keys are held.
        m_vm.setSelectedIDs({});
        m_vm.pushUndo();
        const Annotation ruler = rulerAnnotation(m_liveMeasure->start, m_liveMeasure->end, m_liveMeasure->label);
        QList<Annotation> list = m_vm.annotations();
        list.append(ruler);
        m_vm.setAnnotations(list);
        m_vm.lastCommittedID = ruler.id;
        m_activeID.reset();
        return;
    }
    if (const auto a = m_vm.selectedAnnotation(); a && a->kind == Annotation::Kind::measure && beginSelectionHandleDrag(p)) {
        m_activeID.reset();
        return;
    }
    if (const auto hit = m_vm.hitTest(p)) {
        if (const auto a = annotation(*hit); a && a->kind == Annotation::Kind::measure) {
            m_vm.setSelectedID(*hit);
            m_dragSession = DragSession{*hit, EditorViewModel::SelectionHandle{}, p, {}, {}};
            m_didPushUndo = false;
            applyCursor(Qt::ClosedHandCursor);
            return;
        }
    }
    m_vm.setSelectedIDs({});
    const Point start = imageClamped(p);
    // All three points begin at the press. While the moved flag is false, liveRuler does not show
    // the drag and measureRelease does not keep it.
    m_measureDrag = MeasureDrag{start, start, start, QString(), false};
    m_activeID.reset();
}

// Converts one coordinate to pixels, snaps it and converts it back. Without the magnet, or with no
// edge in reach, it still lands on a whole pixel boundary: at scale 2, x = 10.3 gives 20.6, then
// 21, and returns 10.5.
double AnnotationCanvasView::snappedMeasureCoordinate(Point p, MeasureAxis axis, Point cross, bool magnet)
{
    const double s = std::max(m_vm.exportScale(), 0.0001);
    const Size d = m_vm.displaySize();
    const bool horizontal = axis == MeasureAxis::horizontal;
    const double raw = horizontal ? p.x * s : (d.height - p.y) * s;
    double v = std::round(raw);
    if (magnet) {
        if (const MeasureSampler* sampler = ensureMeasureSampler()) {
            const std::int64_t c = horizontal ? pixelRow(cross.y) : pixelColumn(cross.x);
            // The reach is fixed on screen, so it covers fewer pixels when zoomed in: at view
            // scale 2 and export scale 2, 7 view points are 7 pixels.
            const double reach = kSnapReach / viewScale() * s;
            v = sampler->sharpestEdge(axis, raw, c, reach, kEdgeFloor).value_or(v);
        }
    }
    v = std::clamp(v, 0.0, std::round((horizontal ? d.width : d.height) * s)) / s;
    return horizontal ? v : d.height - v;
}

// The ruler's longer extent sets its axis, with ties counted as horizontal. The moved end takes
// its cross coordinate from the other end, so the ruler stays straight however far the pointer
// strays.
Point AnnotationCanvasView::snappedRulerEndpoint(const Annotation& ruler, int index, Point target, bool magnet)
{
    const Point first = ruler.points.first();
    const Point last = ruler.points.last();
    const MeasureAxis axis = std::abs(last.y - first.y) > std::abs(last.x - first.x) ? MeasureAxis::vertical : MeasureAxis::horizontal;
    const Point other = index == 0 ? last : first;
    const double v = snappedMeasureCoordinate(target, axis, other, magnet);
    return axis == MeasureAxis::horizontal ? Point{v, other.y} : Point{other.x, v};
}

void AnnotationCanvasView::updateMeasureDrag(QMouseEvent* event)
{
    if (!m_measureDrag)
        return;
    MeasureDrag& drag = *m_measureDrag;
    const Point p = imageClamped(location(event->position()));
    const Point d{p.x - drag.rawStart.x, p.y - drag.rawStart.y};
    // Once set, the flag stays set, so returning near the start does not turn the drag back into a
    // click.
    if (std::hypot(d.x, d.y) * viewScale() >= kMoveThreshold)
        drag.moved = true;
    const MeasureAxis axis = std::abs(d.y) > std::abs(d.x) ? MeasureAxis::vertical : MeasureAxis::horizontal;
    const bool magnet = !(event->modifiers() & Qt::ControlModifier);
    // The start is snapped afresh from the raw press point on every move, because the axis may
    // switch during the drag. Both ends are examined on the row or column of the press.
    const double s0 = snappedMeasureCoordinate(drag.rawStart, axis, drag.rawStart, magnet);
    const double s1 = snappedMeasureCoordinate(p, axis, drag.rawStart, magnet);
    if (axis == MeasureAxis::horizontal) {
        drag.start = {s0, drag.rawStart.y};
        drag.end = {s1, drag.rawStart.y};
    } else {
        drag.start = {drag.rawStart.x, s0};
        drag.end = {drag.rawStart.x, s1};
    }
    drag.label = measureLabelFor(std::abs(s1 - s0) * m_vm.exportScale());
    redraw();
}

// Needs an active drag, which release checks before calling. The drag is copied because the reset
// destroys it.
void AnnotationCanvasView::measureRelease(QMouseEvent* event)
{
    const MeasureDrag drag = *m_measureDrag;
    m_measureDrag.reset();
    // A drag whose two ends snapped to the same edge has no length and is dropped without an undo
    // step.
    if (drag.moved && std::hypot(drag.end.x - drag.start.x, drag.end.y - drag.start.y) > 0.0001) {
        m_vm.pushUndo();
        const Annotation ruler = rulerAnnotation(drag.start, drag.end, drag.label);
        QList<Annotation> list = m_vm.annotations();
        list.append(ruler);
        m_vm.setAnnotations(list);
        m_vm.lastCommittedID = ruler.id;
        m_vm.setSelectedID(ruler.id);
    }
    redraw();
    refreshHoverCursor(event->position());
}

std::optional<Annotation> AnnotationCanvasView::liveRuler() const
{
    if (m_vm.tool() != EditorTool::measure)
        return std::nullopt;
    if (m_measureDrag && m_measureDrag->moved)
        return rulerAnnotation(m_measureDrag->start, m_measureDrag->end, m_measureDrag->label);
    if (m_liveMeasure)
        return rulerAnnotation(m_liveMeasure->start, m_liveMeasure->end, m_liveMeasure->label);
    return std::nullopt;
}

void AnnotationCanvasView::drawLiveMeasure(QPainter& painter) const
{
    // Drawn as a kept ruler is, so it looks exactly like one.
    if (const auto ruler = liveRuler())
        AnnotationDrawing::draw(painter, *ruler, 1, {}, {}, imageRect());
}
