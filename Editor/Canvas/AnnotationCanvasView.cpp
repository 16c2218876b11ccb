// The canvas as a whole: its view of the model, the mapping between widget and content points,
// the layout of the viewport, and the update that follows every change the model announces.

#include "Editor/Canvas/AnnotationCanvasView.h"

#include "Editor/Canvas/InlineTextEditor.h"

#include <QKeyEvent>
#include <QNativeGestureEvent>

#include <algorithm>
#include <cmath>

using Platform::Point;
using Platform::Rect;
using Platform::Size;

namespace {

// Maps between widget and content points and runs one update path for whatever the model
// announces. Each connected signal, and each resize, show or screen change, ends in
// modelChanged(), which lays out the viewport, then the text editor, drops state the current tool
// no longer uses, marks repaints and last settles the cursor. The mapping is computed afresh from
// the widget's size and the model's workspace, so nothing cached can go stale. Layout writes back
// to the model, and m_layingOut keeps the signals this may raise from starting a second layout.
double finiteOrZero(double v) { return std::isnan(v) ? 0 : v; }

} // namespace

AnnotationCanvasView::AnnotationCanvasView(EditorViewModel& model, QWidget* parent) : QWidget(parent), m_vm(model)
{
    // The canvas takes focus itself on a press, so a press never takes it from the text editor.
    setFocusPolicy(Qt::TabFocus);
    // Moves must arrive with no button down too, or the cursor could not follow what lies under
    // the pointer.
    setMouseTracking(true);
    setAcceptDrops(true);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    resize(int(std::ceil(model.displaySize().width)), int(std::ceil(model.displaySize().height)));
    m_vm.setCanvasView(this);

    EditorViewModel* vm = &m_vm;
    const auto update = [this] { modelChanged(); };
    connect(vm, &EditorViewModel::displaySizeChanged, this, update);
    connect(vm, &EditorViewModel::baseImageChanged, this, update);
    connect(vm, &EditorViewModel::fitScaleChanged, this, update);
    connect(vm, &EditorViewModel::zoomLevelChanged, this, update);
    connect(vm, &EditorViewModel::panOffsetChanged, this, update);
    connect(vm, &EditorViewModel::annotationsChanged, this, update);
    connect(vm, &EditorViewModel::toolChanged, this, update);
    connect(vm, &EditorViewModel::colorHexChanged, this, update);
    connect(vm, &EditorViewModel::lineWidthChanged, this, update);
    connect(vm, &EditorViewModel::fillStyleChanged, this, update);
    connect(vm, &EditorViewModel::roundedCornersChanged, this, update);
    connect(vm, &EditorViewModel::textStyleChanged, this, update);
    connect(vm, &EditorViewModel::selectedIDsChanged, this, update);
    connect(vm, &EditorViewModel::canUndoChanged, this, update);
    connect(vm, &EditorViewModel::canRedoChanged, this, update);
    connect(vm, &EditorViewModel::cropRectChanged, this, update);
    connect(vm, &EditorViewModel::ocrResultChanged, this, update);
    connect(vm, &EditorViewModel::showLiveTextChanged, this, update);
    connect(vm, &EditorViewModel::isRunningOCRChanged, this, update);
    connect(vm, &EditorViewModel::isExtractingTextChanged, this, update);
    connect(vm, &EditorViewModel::stylePopoverCountChanged, this, update);
    setCursor(baseCanvasCursor());
}

AnnotationCanvasView::~AnnotationCanvasView()
{
    // The editor may still exist once this body has run; with its callbacks cleared it cannot call
    // into a canvas that is being torn down.
    if (m_inlineEditor) {
        m_inlineEditor->onTextChanged = nullptr;
        m_inlineEditor->onCancel = nullptr;
        m_inlineEditor->onEndEditing = nullptr;
    }
    // Another canvas may have registered with the model since, and its registration must stay.
    if (m_vm.canvasView() == this)
        m_vm.setCanvasView(nullptr);
}

bool AnnotationCanvasView::isEditingTextInline() const { return m_inlineEditor != nullptr; }
bool AnnotationCanvasView::canUndoText() const { return m_inlineEditor && m_inlineEditor->canUndo(); }
bool AnnotationCanvasView::canRedoText() const { return m_inlineEditor && m_inlineEditor->canRedo(); }

void AnnotationCanvasView::undoText()
{
    if (m_inlineEditor)
        m_inlineEditor->undo();
}

void AnnotationCanvasView::redoText()
{
    if (m_inlineEditor)
        m_inlineEditor->redo();
}

double AnnotationCanvasView::viewScale() const
{
    // The scale comes from the real widget width: 800 points across a 1600 wide workspace give
    // 0.5. Without a usable width on either side the model's fit scale stands in, and the floor of
    // 0.0001 keeps divisions by the result finite.
    const double w = m_vm.workspace().width();
    const double s = w > 0.0001 && width() > 0 ? width() / w : m_vm.fitScale();
    return std::max(0.0001, s);
}

QTransform AnnotationCanvasView::contentTransform() const
{
    // With scale 0.5, a workspace starting at (-100, -50) and a height of 600, content (0, 0)
    // lands at widget x 50, y 600 - 25 = 575.
    const double s = viewScale();
    const Rect ws = m_vm.workspace();
    // The one flip: content is y up, the widget y down.
    return QTransform(s, 0, 0, -s, -ws.minX() * s, height() + ws.minY() * s);
}

QPointF AnnotationCanvasView::widgetPoint(Point content) const { return contentTransform().map(content.toQPointF()); }

Point AnnotationCanvasView::unclampedLocation(QPointF widgetPosition) const
{
    // Inverse of contentTransform(), written out by hand, so a change to one needs the same change
    // in the other.
    const double s = viewScale();
    const Rect ws = m_vm.workspace();
    return {ws.minX() + widgetPosition.x() / s, ws.minY() + (height() - widgetPosition.y()) / s};
}

Point AnnotationCanvasView::location(QPointF widgetPosition) const
{
    // NaN is replaced before clamping because std::min and std::max would let it through here; an
    // infinite coordinate simply ends at an edge.
    const double x = std::min(std::max(finiteOrZero(widgetPosition.x()), 0.0), double(width()));
    const double y = std::min(std::max(finiteOrZero(height() - widgetPosition.y()), 0.0), double(height()));
    const double s = viewScale();
    const Rect ws = m_vm.workspace();
    return {ws.minX() + x / s, ws.minY() + y / s};
}

Point AnnotationCanvasView::imageClamped(Point p) const
{
    const Size d = m_vm.displaySize();
    return {std::min(std::max(finiteOrZero(p.x), 0.0), d.width), std::min(std::max(finiteOrZero(p.y), 0.0), d.height)};
}

Rect AnnotationCanvasView::imageRect() const
{
    const Size d = m_vm.displaySize();
    return {0, 0, d.width, d.height};
}

// Returns a copy, so changing it leaves the model as it was; an unknown id gives nullopt.
std::optional<Annotation> AnnotationCanvasView::annotation(const QUuid& id) const
{
    for (const Annotation& a : m_vm.annotations()) {
        if (a.id == id)
            return a;
    }
    return std::nullopt;
}

void AnnotationCanvasView::layoutWorkspace()
{
    // The setters below can announce changes that lead back here through modelChanged(); the flag
    // ends that recursion. A widget without area has nothing to fit.
    if (m_layingOut || width() <= 0 || height() <= 0)
        return;
    m_layingOut = true;
    // The canvas is the whole canvas area of the editor: the image fits in it less a margin and
    // a reserve for the hint cards.
    const Size area{double(width()), double(height())};
    const Size d = m_vm.displaySize();
    // In an 800 by 600 area a picture 100 high gets 752 by 516 to fit in, one 400 high gets 752 by
    // 552. The lower bound of 1 keeps tiny windows from giving a zero or negative size.
    const double reserve = d.height < 180 ? 60 : 24;
    const Size fit{std::max(area.width - 48, 1.0), std::max(area.height - reserve - 24, 1.0)};
    m_vm.setDevicePixelRatio(devicePixelRatioF());
    // Fitting waits until the canvas is shown; showEvent() runs the layout again then.
    if (isVisible()) {
        m_vm.fitContentAtOpen(fit);
        m_vm.keepFitted(fit); // a new window size fits the picture as drawn again
    }
    m_vm.workspaceRect(fit, area);
    m_vm.setFitScale(m_vm.viewScale());
    // Cleared only after the last setter, so that a signal from setFitScale() still finds the
    // layout marked as running.
    m_layingOut = false;
}

void AnnotationCanvasView::modelChanged()
{
    // Layout goes first because the steps after it depend on the mapping, and the tool change
    // precedes redraw() so that discarded gesture state is not drawn again.
    layoutWorkspace();
    layoutTextEditor();
    applyToolChange();
    redraw();
    const bool open = m_vm.stylePopoverCount() > 0;
    // Only opening or closing resets the cursor here; a change from one open popover to two does
    // not.
    if (open != m_lastStylePopoverOpen) {
        m_lastStylePopoverOpen = open;
        applyCursor(baseCanvasCursor());
    }
    if (m_vm.stylePopoverCount() <= 0 && !gestureOwnsCursor()) {
        // The pointer's shape follows the state even when nothing moves.
        if (!isActiveWindow() || !refreshHoverCursor(pointerPosition()))
            applyCursor(baseCanvasCursor());
    }
}

void AnnotationCanvasView::applyToolChange()
{
    // The cache key identifies the image's contents, so a sampler made from an earlier base image
    // is dropped even while the ruler stays selected.
    if (m_measureSampler && m_measureSampler->source().cacheKey() != m_vm.baseImage().cacheKey()) {
        m_measureSampler.reset();
        m_measureSamplerImage.reset();
    }
    // The key can be set without a sampler, recording a failure for that image; a new image clears
    // it.
    if (m_measureSamplerImage && *m_measureSamplerImage != m_vm.baseImage().cacheKey())
        m_measureSamplerImage.reset();
    const EditorTool tool = m_vm.tool();
    if (tool != EditorTool::crop && m_cropSession)
        m_cropSession.reset();
    if (tool == EditorTool::measure)
        return;
    // This runs after every model change, so it stops early when the ruler has left nothing
    // behind.
    if (!m_liveMeasure && !m_measureDrag && m_heldMeasureKeys.isEmpty() && !m_measureSampler)
        return;
    m_liveMeasure.reset();
    m_measureDrag.reset();
    m_heldMeasureKeys.clear();
    m_measureExtendSteps = 0;
    m_measureScrollRemainder = 0;
    m_measureSampler.reset();
    m_measureSamplerImage.reset();
}

void AnnotationCanvasView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    modelChanged();
}

void AnnotationCanvasView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The widget counts as visible by now, so this pass includes the fitting that
    // layoutWorkspace() skips while hidden.
    modelChanged();
    // Keys reach the canvas as soon as the editor opens.
    if (!m_inlineEditor)
        setFocus(Qt::OtherFocusReason);
}

bool AnnotationCanvasView::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        // Tab is one of the canvas's keys; only when the canvas passes it on does it move focus.
        auto* key = static_cast<QKeyEvent*>(event);
        // QWidget::event() would use Tab to move focus before keyPressEvent() saw it, so it is
        // offered to handleKey() here. Other keys take the usual route.
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            flagsChanged(key);
            if (handleKey(key)) {
                key->accept();
                return true;
            }
        }
        break;
    }
    case QEvent::NativeGesture:
        if (nativeGesture(static_cast<QNativeGestureEvent*>(event)))
            return true;
        break;
    case QEvent::ScreenChangeInternal:
        // Another screen may have another pixel ratio, which the zoom's percentage counts in.
        modelChanged();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}
