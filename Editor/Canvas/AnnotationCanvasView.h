#pragma once

#include "Editor/Annotation.h"
#include "Editor/EditorCanvasInterface.h"
#include "Editor/EditorViewModel.h"
#include "Editor/Canvas/InlineTextEditor.h"
#include "Editor/MeasureSampler.h"
#include "Platform/Point.h"
#include "Platform/Rect.h"
#include "Platform/Size.h"
#include "QuickAccess/ToastContent.h"

#include <QCursor>
#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QPointer>
#include <QRegion>
#include <QSet>
#include <QTransform>
#include <QUuid>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QMimeData;
class QNativeGestureEvent;

// The editor's canvas: shows the image and its annotations and turns pointer, keyboard, wheel,
// gesture and drop input into edits of the window's view model. It keeps no document state,
// only the gesture under way. Content points are the model's annotation space (y up); the
// widget draws y down, so content is flipped once on the way to the screen and text and images
// are turned upright where they are drawn. The image and the annotations are kept in a drawn
// layer; an edit repaints only where the edited annotations were and are. Main thread only.
class AnnotationCanvasView : public QWidget, public EditorCanvasInterface {
    Q_OBJECT
    Q_INTERFACES(EditorCanvasInterface)
public:
    // What a press hits on a single selection. Frame handles are indexed 0 top-left,
    // 1 top-right, 2 bottom-right, 3 bottom-left, 4 top middle, 5 right middle, 6 bottom middle,
    // 7 left middle; angles are radians, counter-clockwise.
    struct HandleTarget {
        enum class Kind { frame, rotate, endpoint, curve, tail };
        Kind kind = Kind::frame;
        int index = 0;    // frame handle, or endpoint 0 (first point) / 1 (last point)
        double angle = 0; // a frame handle's resize axis, a rotation zone's outward direction
    };

    explicit AnnotationCanvasView(EditorViewModel& model, QWidget* parent = nullptr);
    ~AnnotationCanvasView() override;

    EditorViewModel& model() const { return m_vm; }

    bool isEditingTextInline() const override;
    bool canUndoText() const override;
    void undoText() override;
    bool canRedoText() const override;
    void redoText() override;
    bool finishTextEditing() override;

    // View points per content point.
    double viewScale() const;
    // Content to widget coordinates.
    QTransform contentTransform() const;
    QPointF widgetPoint(Platform::Point content) const;
    // The content point under a widget position, clamped to the widget's edges.
    Platform::Point location(QPointF widgetPosition) const;
    // The same without the clamp.
    Platform::Point unclampedLocation(QPointF widgetPosition) const;
    Platform::Point imageClamped(Platform::Point p) const;

    // Which handle of the single selection lies under a content point.
    std::optional<HandleTarget> selectionHandleTarget(Platform::Point p) const;

    // The eight handle points of a rectangle, in handle order.
    static QList<Platform::Point> handlePoints(const Platform::Rect& r);
    // The frame handles an annotation of a kind offers, in the order they are tested.
    static QList<int> frameHandleIndices(Annotation::Kind kind);
    // The rectangle with one handle dragged to a point; a moving side stops 4 points short of
    // its opposite side.
    static Platform::Rect resized(const Platform::Rect& r, int handle, Platform::Point to);

    // Says that dropped pictures taken by the canvas could not be added, naming them.
    std::function<void(const ToastContent& notice)> onDropRefused;

    // The inline text editor while a text is typed in place.
    InlineTextEditor* inlineEditor() const { return m_inlineEditor; }
    std::optional<QUuid> editingID() const { return m_editingID; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    using Point = Platform::Point;
    using Rect = Platform::Rect;
    using Size = Platform::Size;

    // Gesture records: made by a press, updated by drags, cleared by the release.
    struct CropSession {
        enum class Mode { resize, make, move };
        Mode mode = Mode::make;
        int handle = 0; // for resize
        Point start;
        Rect original;
    };
    struct BoxDrag {
        enum class Mode { scale, move, rotate };
        Mode mode = Mode::move;
        int handle = 0; // for scale
        Point start;
        Rect originalFrame;
        QList<Annotation> originals;
        bool moved = false;
        double rotateBase = 0; // the pressed corner's outward angle, for the rotate cursor
    };
    struct DragSession {
        QUuid annotationID;
        EditorViewModel::SelectionHandle handle;
        Point startPoint;
        Size appliedDelta;
        Size grabOffset;
    };
    struct EraseSession {
        QList<Point> points;
        bool didSnapshot = false;
    };
    struct MeasureDrag {
        Point rawStart;
        Point start;
        Point end;
        QString label;
        bool moved = false;
    };
    struct LiveMeasure {
        Point start;
        Point end;
        QString label;
    };
    struct HeldMeasureKey {
        int key = 0;
        MeasureAxis axis = MeasureAxis::horizontal;
    };
    // What the drawn layer was drawn for; any change redraws all of it.
    struct LayerKey {
        QSize pixels;
        double pixelRatio = 1;
        Rect workspace;
        qint64 image = 0;
        Size displaySize;
        QRgb matte = 0;
        bool draft = false; // medium quality while a pinch runs
        friend bool operator==(const LayerKey&, const LayerKey&) = default;
    };

    // The view model's update, after every change it announces.
    void modelChanged();
    void layoutWorkspace();
    void applyToolChange();
    // Marks for repainting what changed since the last paint: the layer where annotations
    // changed, the overlays where they were and are.
    void redraw();
    Rect imageRect() const;
    std::optional<Annotation> annotation(const QUuid& id) const;
    Qt::KeyboardModifiers modifiers() const { return m_modifiers; }

    // The layer (AnnotationCanvasViewLayer.cpp) and the overlays over it.
    LayerKey currentLayerKey() const;
    void syncLayer();
    void invalidateLayer();
    void markLayerDirty(const Rect& content);
    QRect widgetRect(const Rect& content, int margin) const;
    void rebuildLayer();
    void repaintLayer(const QRegion& region);
    // The layer with these annotations into `target`, which has the layer's size.
    void drawLayerInto(QImage& target, const QList<Annotation>& annotations) const;
    // Repaints the region from the layer beneath the one annotation that changed, when that is
    // how it can be done; false when not.
    bool repaintOverBeneath(const QRegion& region);
    void paintBackdrop(QPainter& painter, const Rect& content) const;
    void drawOutsideMatte(QPainter& painter, const Rect& content, const Rect& image) const;
    void drawEditedChip(QPainter& painter) const;
    const QImage& displayedImage() const;
    QRect overlayBounds() const;
    void drawMarquee(QPainter& painter) const;

    // The selection overlay (AnnotationCanvasViewOverlay.cpp).
    void drawSelectionOverlay(QPainter& painter) const;
    void drawMemberHighlight(QPainter& painter, const Annotation& a, double vs) const;

    // Pointer gestures (AnnotationCanvasViewPointer.cpp).
    void buttonDown(QMouseEvent* event, int clickCount);
    void press(QMouseEvent* event, int clickCount);
    void drag(QMouseEvent* event);
    void release(QMouseEvent* event);
    void hover(QMouseEvent* event);
    void startDrawing(Point p);

    // Selection and hit testing (AnnotationCanvasViewSelection.cpp).
    bool beginSelectionHandleDrag(Point p);
    void handleSelectMouseDown(QMouseEvent* event, Point p);
    bool handleGrabAwareMouseDown(QMouseEvent* event, Point p);
    void plainPress(QMouseEvent* event, Point p);
    void emptyPress(Point p);
    std::optional<EditorViewModel::SelectionHandle> directGrabHandle(const Annotation& a, Point p) const;
    static Size grabOffset(const Annotation& a, const EditorViewModel::SelectionHandle& handle, Point p);
    bool midEditGrip(const Annotation& a, Point p) const;
    QList<Point> memberHandlePoints(const Annotation& a) const;
    double tailReach(const Annotation& a) const;
    void extendMarquee(Point p);
    void applyDragSession(QMouseEvent* event);
    void endSelectionGesture(Point releasePoint);

    // Box transforms (AnnotationCanvasViewTransform.cpp).
    void handleBoxDrag(QMouseEvent* event);
    void boxMove(BoxDrag& box, Point p, bool shift);
    void boxScale(BoxDrag& box, Point p, bool shift, bool image);
    void boxRotate(BoxDrag& box, Point p, bool shift);

    // Keys (AnnotationCanvasViewKeys.cpp).
    bool handleKey(QKeyEvent* event);
    void handleEscape();
    bool handleNudge(QKeyEvent* event);
    void appendStepDigit(int value, const QUuid& badge, double timestamp);
    void adjustWidthKey(double delta);
    void handleDigit(int digit);
    void flagsChanged(QKeyEvent* event);
    void closeWindow();

    // The ruler (AnnotationCanvasViewMeasure.cpp).
    MeasureSampler* ensureMeasureSampler();
    void recomputeMeasurement();
    bool handleMeasureKeyDown(QKeyEvent* event);
    static std::optional<MeasureAxis> measureAxis(const QKeyEvent* event);
    void measurePress(Point p);
    void updateMeasureDrag(QMouseEvent* event);
    void measureRelease(QMouseEvent* event);
    double snappedMeasureCoordinate(Point p, MeasureAxis axis, Point cross, bool magnet);
    Point snappedRulerEndpoint(const Annotation& ruler, int index, Point target, bool magnet);
    void scrubMeasure(double delta);
    void drawLiveMeasure(QPainter& painter) const;
    std::optional<Annotation> liveRuler() const;
    static Annotation rulerAnnotation(Point start, Point end, const QString& label);
    QString measureLabelFor(double pixels) const;
    std::int64_t pixelColumn(double x) const;
    std::int64_t pixelRow(double y) const;

    // Crop (AnnotationCanvasViewCrop.cpp).
    std::optional<int> cropHandleIndex(Point p, const Rect& rect) const;
    void cropPress(Point p, int clickCount);
    void cropDrag(Point p);
    void cropRelease();
    void drawCropOverlay(QPainter& painter) const;

    // Zoom and pan (AnnotationCanvasViewZoom.cpp).
    void beginPan(QPointF windowPoint);
    void panStep(QPointF windowPoint);
    void endPan();
    void zoomCanvas(double factor, QPointF widgetPosition);
    bool nativeGesture(QNativeGestureEvent* event);

    // Drops (AnnotationCanvasViewDrop.cpp).
    bool acceptsDrop(const QMimeData* data, const QObject* source) const;
    void offerCopy(QDragMoveEvent* event) const;

    // Inline text (AnnotationCanvasViewText.cpp).
    void beginTextEditing(const QUuid& id, bool isNew);
    void layoutTextEditor();
    void textDidChange();
    void textDidEndEditing();

    // Cursors (AnnotationCanvasViewCursor.cpp).
    QCursor toolCursor() const;
    QCursor baseCanvasCursor() const;
    bool gestureOwnsCursor() const;
    // Whether it set a cursor: not while something else owns it or outside the canvas.
    bool refreshHoverCursor(QPointF widgetPoint);
    QCursor hoverCursor(Point q) const;
    void applyCursor(const QCursor& cursor);
    QPointF pointerPosition() const;

    EditorViewModel& m_vm;

    std::optional<QUuid> m_activeID;
    std::optional<EraseSession> m_eraseSession;
    std::optional<DragSession> m_dragSession;
    bool m_didPushUndo = false;
    std::optional<Point> m_activeDrawStart;
    bool m_activeDrawMoved = false;
    bool m_lastStylePopoverOpen = false;
    std::optional<BoxDrag> m_boxDrag;
    QPointer<InlineTextEditor> m_inlineEditor;
    std::optional<QUuid> m_editingID;
    bool m_editingIsNew = false;
    std::optional<std::uint64_t> m_newTextStep; // the undo step that placed the text under editing
    QString m_stepDigitBuffer;
    double m_lastStepDigitTime = 0;
    std::optional<QUuid> m_stepDigitBadge;
    std::optional<LiveMeasure> m_liveMeasure;
    std::unique_ptr<MeasureSampler> m_measureSampler;
    std::optional<qint64> m_measureSamplerImage; // the image the sampler (or its failure) is for
    QList<HeldMeasureKey> m_heldMeasureKeys;
    int m_measureExtendSteps = 0;
    double m_measureScrollRemainder = 0;
    bool m_scrollGestureScrubs = false;
    std::optional<MeasureDrag> m_measureDrag;
    std::optional<Point> m_marqueeStart;
    std::optional<Rect> m_marqueeRect;
    QSet<QUuid> m_marqueeBase;
    std::optional<CropSession> m_cropSession;
    bool m_spaceHeld = false;
    std::optional<QPointF> m_panLastWindowPoint;
    bool m_pinchActive = false;
    bool m_scrollGestureZooms = false;
    double m_pendingZoomFactor = 1;

    Qt::KeyboardModifiers m_modifiers;
    bool m_layingOut = false;

    // The drawn layer: matte, image, annotations and the edited text's chip.
    QImage m_layer;
    bool m_layerValid = false;
    LayerKey m_layerKey;
    QRegion m_layerDirty;
    QList<Annotation> m_layerAnnotations;
    Rect m_layerContent;
    std::optional<QUuid> m_layerEditingID;
    // What changed in the layer since its last repaint: the annotations, and whether anything
    // else (the bands around the image) did.
    QSet<QUuid> m_layerChanged;
    bool m_layerChangedElse = false;
    // While one annotation drawn over all the others changes repaint after repaint (a mark
    // being drawn or dragged), the layer without it: each repaint then draws it alone over
    // that, whatever lies beneath. Made on its second repaint in a row.
    QImage m_beneath;
    std::optional<QUuid> m_beneathOf;
    LayerKey m_beneathKey;
    Rect m_beneathContent;
    QList<Annotation> m_beneathAnnotations;
    std::optional<QUuid> m_lastLoneChange;
    QRect m_overlayShown;
    mutable QImage m_scaledImage; // the image resampled for the layer's scale, when smaller
    mutable qint64 m_scaledImageKey = 0;
};
