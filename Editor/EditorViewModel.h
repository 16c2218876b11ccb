#pragma once

#include "Editor/Annotation.h"
#include "Editor/LiveTextGeometryInterface.h"
#include "Models/CaptureResult.h"
#include "Models/EditorTool.h"
#include "Models/MeasureUnit.h"
#include "OCR/OCRResult.h"
#include "OCR/QRCodeDetector.h"
#include "OCR/TextFragment.h"
#include "OCR/VisionOCREngine.h"
#include "Platform/Point.h"
#include "Platform/Rect.h"
#include "Platform/Size.h"

#include <QColor>
#include <QFuture>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QSize>
#include <QString>
#include <QUuid>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class EditorCanvasInterface;

// The whole state of one editor window, without the window: the base image, its layout size,
// the annotations, the tools and their styles, the selection, undo and redo, crop and rotate,
// the camera, the export, recognised text and the smart highlighter. Positions are in annotation space (points of `displaySize`, origin at
// the image's bottom-left corner, y up); the base image has `exportScale` pixels per point and
// counts its pixels from the top left. Every published field has a change signal, emitted once
// the new value is stored. Main thread only; it draws nothing itself.
class EditorViewModel : public QObject {
    Q_OBJECT
public:
    // Where recognised text comes from and how it is laid out.
    struct TextServices {
        std::function<QFuture<OCR::OCRResult>(const QImage&, std::shared_ptr<OCR::VisionOCREngine::Token>)> recognize;
        std::function<QFuture<std::vector<OCR::QRCodeDetector::QRCode>>(const QImage&)> detectQRCodes;
        // None: recognised text is not laid out, so highlighter strokes stay freehand.
        std::shared_ptr<const LiveTextGeometryInterface> geometry;

        // The process's recognition engines, without a text layout.
        static TextServices standard();
    };

    // `displaySize` is the image's size in annotation space; `initialAnnotations` those of a
    // reopened edit, each of which becomes one undo step. An editor that opens with the
    // highlighter starts a quiet recognition at once.
    EditorViewModel(const CaptureResult& result, Platform::Size displaySize, const QList<Annotation>& initialAnnotations,
                    QObject* parent = nullptr);
    EditorViewModel(const CaptureResult& result, Platform::Size displaySize, const QList<Annotation>& initialAnnotations,
                    TextServices services, QObject* parent = nullptr);
    ~EditorViewModel() override;

    // The image and its geometry.
    const QImage& baseImage() const { return m_baseImage; }
    Platform::Size displaySize() const { return m_displaySize; }
    double exportScale() const { return m_exportScale; }
    double capturePixelScale() const { return m_capturePixelScale; }

    // Published state the editor views read and bind to.
    double fitScale() const { return m_fitScale; }
    void setFitScale(double scale);
    double zoomLevel() const { return m_zoomLevel; }
    // A zoom of the user's: the camera stops following the fit.
    void setZoomLevel(double zoom);
    const QList<Annotation>& annotations() const { return m_annotations; }
    void setAnnotations(const QList<Annotation>& annotations);
    EditorTool tool() const { return m_tool; }
    void setTool(EditorTool tool);
    const QString& colorHex() const { return m_colorHex; }
    void setColorHex(const QString& hex);
    double lineWidth() const { return m_lineWidth; }
    // The style operation: the tool's width, stored for its style key, on every restyle target
    // (a text's font size follows). Not clamped.
    void setLineWidth(double width);
    Annotation::FillStyle fillStyle() const { return m_fillStyle; }
    void setFillStyle(Annotation::FillStyle style);
    bool roundedCorners() const { return m_roundedCorners; }
    void setRoundedCorners(bool rounded);
    Annotation::TextStyle textStyle() const { return m_textStyle; }
    void setTextStyle(Annotation::TextStyle style);
    const QSet<QUuid>& selectedIDs() const { return m_selectedIDs; }
    void setSelectedIDs(const QSet<QUuid>& ids);
    bool canUndo() const { return m_canUndo; }
    bool canRedo() const { return m_canRedo; }
    const std::optional<Platform::Rect>& cropRect() const { return m_cropRect; }
    void setCropRect(const std::optional<Platform::Rect>& rect);
    const std::optional<OCR::OCRResult>& ocrResult() const { return m_ocrResult; }
    void setOcrResult(const std::optional<OCR::OCRResult>& result);
    // The recognised text as it may be taken from the picture: without the words, lines and QR
    // codes the current annotations redact (RedactedText). What the selectable text shows and
    // what Copy Text and the highlighter read; it follows every change of either.
    const std::optional<OCR::OCRResult>& visibleText() const;
    bool showLiveText() const { return m_showLiveText; }
    void setShowLiveText(bool show);
    bool isRunningOCR() const { return m_isRunningOCR; }
    void setRunningOCR(bool running);
    bool isExtractingText() const { return m_isExtractingText; }
    void setExtractingText(bool extracting);
    int stylePopoverCount() const { return m_stylePopoverCount; }
    void setStylePopoverCount(int count);

    // Plain state of the editing operations.
    std::optional<QUuid> lastCommittedID;        // the annotation finished last
    bool drawsThroughInk = false;                // a shape press may start over existing ink
    std::optional<QString> savedFile;            // where this editor last saved
    std::optional<QString> sourceFile;           // the image file the editor was opened from
    bool pendingShowLiveText = false;            // show the text layer when recognition ends
    bool didAttemptHighlighterOCR = false;       // recognition has finished for this image
    std::int64_t stepCounter = 1;                // number of the next step badge

    // Hooks the editor window installs.
    std::function<void()> requestSaveAs;
    std::function<void()> requestDone;
    // Whether the commit ran (it stops where a file could not be written).
    std::function<bool(bool alsoCopy)> requestExternalCommit;
    std::function<void(const QImage& image, const QList<Annotation>& annotations, bool copied)> persistEdit;
    std::function<void()> onImageCopied;
    // Escape's copy-and-close. An editor window commits the edit to its opener, copies and closes
    // through its own flow, so the copied image is also what the card and the history keep;
    // without one the canvas copies and closes by itself.
    std::function<void()> commitCopyAndClose;

    // The canvas showing this editor: a QObject implementing EditorCanvasInterface, held weakly.
    void setCanvasView(QObject* canvas);
    EditorCanvasInterface* canvasView() const;

    // A capture's stored edit, read after the editor came up on the flattened picture: the
    // unannotated image (of `displaySize` in annotation space) and its annotations take the
    // picture's place, as if the editor had opened with them. Only while nothing has been done
    // in the editor; whether it took them.
    bool adoptStoredEdit(const QImage& base, Platform::Size displaySize, const QList<Annotation>& annotations);

    // Undo and redo by whole-state snapshots. An edit calls pushUndo() once before it changes
    // anything; a new record empties the redo history. While text is typed in place, undo and
    // redo belong to the text.
    void pushUndo();
    void undo();
    void redo();
    // The undo step on top, so an edit can tell later whether the step it pushed is still there.
    std::optional<std::uint64_t> topUndoStep() const;
    // Takes back an annotation begun with the undo step `step`: while that step is still on top,
    // the step itself, as cancelActiveDraw() does; otherwise the annotation alone, out of the list
    // and out of every undo and redo step that holds it, so the steps taken since are kept and
    // none of them brings it back.
    void abandonAnnotation(const QUuid& id, std::uint64_t step);

    // Moves every annotation by `d` without an undo step (the caller has recorded one).
    void shiftEverything(Platform::Point d);

    // The whole base image blurred and pixelated (null when the effect failed), and the colour of
    // the bands around the image; each made on first use, remade when the image changes.
    const QImage& blurredFull() const;
    const QImage& pixelatedFull() const;
    QColor matteColor() const;
    // The same for drawing `annotations`: a null image when none of them is of that kind, so
    // that a picture is filtered only once a mark shows the filter (each is a full copy).
    const QImage& blurredFullFor(const QList<Annotation>& annotations) const;
    const QImage& pixelatedFullFor(const QList<Annotation>& annotations) const;

    // The finished image: the base image with every annotation burnt in at full resolution,
    // grown by matte bands where annotations reach beyond it (no side past 20000 pixels unless
    // the image already is). Nothing when no bitmap can be had.
    QSize exportPixelSize() const;
    std::optional<QImage> flattened() const;

    // Cuts the image to `rect` (annotation space) and moves the annotations with it; one undo
    // step. Nothing happens for a rectangle under 8 points a side or covering the whole image.
    void cropImage(const Platform::Rect& rect);
    // Crops to the pending crop rectangle, clears it and goes back to the select tool.
    void applyPendingCrop();
    // Turns the image and every annotation a quarter turn clockwise; one undo step.
    void rotateClockwise();

    // The camera. zoomLevel is on top of the fit: 1 shows the image fitted into the fit area;
    // the view space has its origin at the viewport's bottom-left corner, y up. Until the user
    // zooms or pans, and again after a reset, the camera follows the fit: the editor opening,
    // its window resized and the image cropped, turned or brought back by an undo all fit the
    // picture as drawn, annotations beyond the image included, as a reset does.
    void zoomIn();
    void zoomOut();
    // Back to the fitted image, or to the whole content when annotations reach out of it.
    void zoomReset();
    // The zoom at which one image pixel covers one screen pixel, exactly.
    void zoomToActualSize();
    // Zooms to `zoom` keeping the image point `logical` under the view point `inView`.
    void anchoredZoom(double zoom, Platform::Point logical, Platform::Point inView);
    // The image's size fitted into `size` (small images are scaled up).
    Platform::Size fittedSize(Platform::Size size) const;
    // The part of annotation space the viewport shows; remembers both sizes and clamps the pan.
    Platform::Rect workspaceRect(Platform::Size fitIn, Platform::Size viewport);
    // Once per editor: fits the content when annotations reach out of the image.
    void fitContentAtOpen(Platform::Size size);
    // Each layout: while the camera follows the fit, fits again for a fit area it was not fitted
    // to yet.
    void keepFitted(Platform::Size size);
    bool followsFit() const { return m_followsFit; }
    // View points per annotation point as the canvas lays the image out now: the fitted size
    // times the zoom (before any layout, the image at its display size times the zoom). The
    // canvas, the workspace and the zoom label all go by it.
    double viewScale() const;
    // Screen pixels per image pixel at the window's device pixel ratio: the zoom label's value.
    double trueScale() const;
    // Device pixels per view point of the window showing the canvas; the canvas keeps it.
    double devicePixelRatio() const { return m_devicePixelRatio; }
    void setDevicePixelRatio(double ratio);

    // Tools and their styles. Each tool remembers its colour, width, fill and corners; a change
    // reaches the selection, else the annotation drawn last, and is stored for the tool that
    // draws their kind. At most one undo step per operation.
    static constexpr std::array<double, 6> sizePresets{2, 4, 6, 9, 13, 18};
    // Ends inline editing and any preview, loads the tool's stored style, remembers the tool.
    void chooseTool(EditorTool tool);
    // What the style controls show: the selection's shared value, else the annotation drawn
    // last, else the tool's.
    QString displayColorHex() const;
    double displayLineWidth() const;
    Annotation::FillStyle displayFillStyle() const;
    Annotation::TextStyle displayTextStyle() const;
    double displayFontSize() const;
    bool displayRounded() const;
    // Blur or pixelate.
    Annotation::Kind displayRedactKind() const;
    bool hasRedactTargets() const;
    void applyColor(const QString& hex);
    // The width of the annotation being drawn.
    void setDraftLineWidth(double width, const QUuid& id);
    // One step of the bracket keys, kept within 1 to 20.
    void adjustLineWidth(double delta);
    // Index 0 to 5 of sizePresets; anything else does nothing.
    void setSizePreset(int index);
    void applyRounded(bool on);
    // 0.1 to 0.9; every spotlight follows while a spotlight is the one selected annotation.
    void setDimLevel(double level);
    // Between blur and pixelate while one of them is the tool; nothing else changes.
    void switchRedactTool(EditorTool tool);

    // Hover previews of the style popovers: shown on the restyle targets and as the tool's
    // style, with nothing stored and no undo step until a commit, which makes them one undo
    // step and stores the tool's style; a revert puts everything back. Previews do not nest,
    // and a preview operation while none runs does nothing.
    void beginStylePreview();
    void previewColor(const QString& hex);
    void previewWidth(double width);
    void previewFillStyle(Annotation::FillStyle style);
    void previewTextStyle(Annotation::TextStyle style);
    void previewRedactKind(Annotation::Kind kind);
    void commitStylePreview();
    void revertStylePreview();
    bool isPreviewingStyle() const { return m_stylePreviewBaseline.has_value(); }
    // The displayed values as they were when the running preview began, for the controls to
    // keep marked.
    struct MarkedStyle {
        double lineWidth = 0;
        double fontSize = 0;
        Annotation::FillStyle fillStyle = Annotation::FillStyle::outline;
        QString colorHex;
        Annotation::TextStyle textStyle = Annotation::TextStyle::plain;
        Annotation::Kind redactKind = Annotation::Kind::pixelate;
    };
    const std::optional<MarkedStyle>& markedStyleBaseline() const { return m_markedStyle; }

    // Recognition of the open image. A quiet run (showOverlay false) serves the highlighter; a
    // shown one switches to the select tool, shows the text layer and copies the text. One
    // runs at a time; a request to show while a quiet one runs shows that one's result.
    void runOCR(bool showOverlay);
    void toggleLiveText();
    void copyAllOCRText();

    // The smart highlighter: strokes over recognised text become the rectangles a text
    // selection from their first to their last point would cover, merge into an earlier
    // touching highlight of their colour on release, and are cut back by the eraser.
    QList<Platform::Rect> snappedHighlightRects(const QList<Platform::Point>& points);
    void finalizeHighlighter(const QUuid& id);
    void resnapFreehandHighlights();
    // One undo step for the whole eraser stroke; updates start again from the list as it was.
    void beginHighlightErase();
    void updateHighlightErase(const QList<Platform::Point>& eraserPoints);
    std::optional<QList<Annotation>> eraseBaseline; // the canvas clears it when the stroke ends

    // Hit testing and the selection. The topmost annotation under a point is the last one in
    // drawing order; tolerances are a few view points at the fit scale.
    std::optional<QUuid> hitTest(Platform::Point point) const;
    bool annotationHit(const Annotation& annotation, Platform::Point point) const;
    // The one selected id, when exactly one annotation is selected.
    std::optional<QUuid> selectedID() const;
    // Replaces the selection (nothing: empty) and announces it, changed or not.
    void setSelectedID(const std::optional<QUuid>& id);
    std::optional<Annotation> selectedAnnotation() const;
    // The union of the selected annotations' unrotated visual bounds.
    std::optional<Platform::Rect> selectionFrame() const;
    // The kind every selected annotation shares.
    std::optional<Annotation::Kind> selectionKind() const;
    // What a marquee over `rect` catches.
    QSet<QUuid> ids(const Platform::Rect& intersecting) const;

    // Drawing. begin() starts an annotation of the current tool (one undo step) and returns its
    // id, nothing for the tools that draw none; extend() grows the last annotation, squared or
    // snapped to 45 degrees while `constrain` holds; cancelActiveDraw() takes the press back
    // together with its undo step.
    std::optional<QUuid> begin(Platform::Point at);
    void extend(Platform::Point to, bool constrain);
    void cancelActiveDraw();
    // With nothing selected: selects (and switches to the select tool) or deletes the annotation
    // finished last; false when there is none.
    bool promoteLastCommittedToSelection();
    bool deleteLastCommitted();
    // 0 to 99; one undo step.
    void setStepNumber(const QUuid& id, std::int64_t number);
    // A rotated text box keeps its top-left corner where it is on screen.
    void updateText(const QUuid& id, const QString& text);
    // Removes a text annotation left blank.
    void dropIfEmptyText(const QUuid& id);
    // Rewrites the length label of the ruler at `index` after an end moved.
    void refreshMeasureLabel(qsizetype index);

    // The annotation clipboard (one per process, shared by every editor) and dropped pictures.
    // Each edit is one undo step.
    void deleteSelected();
    // One selected annotation goes to the annotation clipboard, else the finished image to the
    // system clipboard.
    void handleCopy();
    bool pasteAnnotation();
    void duplicateSelected();
    // Pictures as image annotations fanned out from `at`; the id of the last one.
    std::optional<QUuid> addDroppedImages(const QList<QImage>& images, Platform::Point at);

    // What the canvas grabbed on a selected annotation.
    struct SelectionHandle {
        enum class Kind { endpoint, curve, tail, body };
        Kind kind = Kind::body;
        int index = 0; // the point of an endpoint handle
        static SelectionHandle endpoint(int index) { return {Kind::endpoint, index}; }
        friend bool operator==(const SelectionHandle& a, const SelectionHandle& b)
        {
            return a.kind == b.kind && (a.kind != Kind::endpoint || a.index == b.index);
        }
    };

    // Moving, scaling and reshaping. Deltas are (dx, dy). The operations taking starting copies
    // set each annotation from its copy as the gesture began and the gesture's total change, so
    // repeated calls never accumulate error; they and the handle moves push no undo step (the
    // canvas pushes one per gesture).
    std::optional<QUuid> duplicateForDrag(const QUuid& id);
    // The delta shortened so the rulers among `annotations` stay on the image.
    Platform::Size deltaClampedToImage(Platform::Size delta, const QList<Annotation>& annotations) const;
    void moveSelected(const QList<Annotation>& from, Platform::Size offset);
    void scaleSelected(const QList<Annotation>& from, Platform::Point anchor, double sx, double sy);
    void setRotation(const QList<Annotation>& of, double angle);
    void moveEndpoint(const QUuid& id, int index, Platform::Point to);
    // Bends an arrow so its curve runs through `throughMidpoint`, or straightens it when that
    // lies within 3 points of the straight line.
    void setCurveControl(const QUuid& id, Platform::Point throughMidpoint);
    void setBubbleTail(const QUuid& id, Platform::Point to);
    // The arrow keys; `coalesce` (a key repeat) joins the undo step of the first press.
    void nudgeSelected(double dx, double dy, bool coalesce);
    // Moves one annotation as it is now; no undo step. A speech bubble's tail tip stays put.
    void translate(const QUuid& id, Platform::Size by);

    // Pure geometry in annotation space; rotation is not applied. Empty input gives the null
    // rectangle (or zero, where the kind has a fixed box), never an error.
    // What a marquee catches.
    static Platform::Rect selectionBounds(const Annotation& annotation);
    // What the annotation covers when drawn.
    static Platform::Rect visualBounds(const Annotation& annotation);
    // The box a scaling handle maps.
    static Platform::Rect geometryBounds(const Annotation& annotation);
    static double distanceToSegment(Platform::Point p, Platform::Point segA, Platform::Point segB);
    // Where a Shift-drag ends: 45-degree steps keeping the length for arrows and lines, a square
    // box in the drag's direction for the rest.
    static Platform::Point constrained(Platform::Point from, Platform::Point to, Annotation::Kind kind);
    // At least a third of the points lie on some fragment; never for an empty stroke.
    static bool isStrokeOverText(const QList<Platform::Point>& points, const std::vector<OCR::TextFragment>& lines);
    static QString measureLabel(std::int64_t pixels, MeasureUnit unit, double pixelScale);
    // The rectangles left once the eraser's horizontal spans are cut out; slivers of 0.5 point
    // or less are dropped.
    static QList<Platform::Rect> subtractingErase(const QList<Platform::Rect>& eraseRects, const QList<Platform::Rect>& rects);
    // Without rectangles that others (with half a point of slack) contain.
    static QList<Platform::Rect> dedupedRects(const QList<Platform::Rect>& rects);
    // Some rectangle of `a` grown by 2 points meets some rectangle of `b`.
    static bool highlightsOverlap(const QList<Platform::Rect>& a, const QList<Platform::Rect>& b);

    Platform::Point panOffset() const { return m_panOffset; }
    // Moves the camera, as the user's pan (it stops following the fit); the next workspaceRect()
    // keeps it within its limits.
    void setPanOffset(Platform::Point offset);
    Platform::Size viewportArea() const { return m_viewportArea; }
    Platform::Size fitArea() const { return m_fitArea; }
    Platform::Rect workspace() const { return m_workspace; }
    bool openedFitToContent() const { return m_openedFitToContent; }

signals:
    void displaySizeChanged(Platform::Size size);
    void fitScaleChanged(double scale);
    void zoomLevelChanged(double zoom);
    void annotationsChanged();
    void toolChanged(EditorTool tool);
    void colorHexChanged(const QString& hex);
    void lineWidthChanged(double width);
    void fillStyleChanged(Annotation::FillStyle style);
    void roundedCornersChanged(bool rounded);
    void textStyleChanged(Annotation::TextStyle style);
    void selectedIDsChanged();
    void canUndoChanged(bool canUndo);
    void canRedoChanged(bool canRedo);
    void cropRectChanged();
    void ocrResultChanged();
    void showLiveTextChanged(bool show);
    void isRunningOCRChanged(bool running);
    void isExtractingTextChanged(bool extracting);
    void stylePopoverCountChanged(int count);
    // The camera moved by itself (a pan, a reset, an anchored zoom), so the viewport is laid out
    // again even when the zoom stayed.
    void panOffsetChanged();
    // The base image was replaced (a crop, a turn, or the undo or redo of one). Announced last,
    // after the size, the annotations and the rest that change with it.
    void baseImageChanged();

private:
    struct Snapshot {
        QList<Annotation> annotations;
        QImage baseImage;
        Platform::Size displaySize;
        double exportScale = 1;
        double capturePixelScale = 1;
        std::uint64_t serial = 0; // tells one undo step from another
    };
    struct Bands {
        int left = 0;
        int right = 0;
        int bottom = 0;
        int top = 0;
    };

    struct HighlightGeometry {
        QString fullText;
        qsizetype lineCount = 0;
        Platform::Size size;
        std::vector<OCR::TextFragment> lines;
        std::vector<LiveTextGeometryInterface::Block> blocks;
    };
    struct WorkingStyle {
        QString colorHex;
        double lineWidth = 0;
        Annotation::FillStyle fillStyle = Annotation::FillStyle::outline;
        bool roundedCorners = false;
        Annotation::TextStyle textStyle = Annotation::TextStyle::plain;
    };

    Snapshot snapshot() const;
    // The annotations of a reopened edit, each one undo step.
    void startWith(const QList<Annotation>& annotations);
    void publishLineWidth(double width);
    // What a new text gets from the tool's width.
    double newTextFontSize() const;
    QString styleStorageKey() const;
    QList<qsizetype> restyleTargets() const;
    // Writes `change` into every restyle target `accepts`; whether any was written.
    bool restyle(const std::function<bool(const Annotation&)>& accepts, const std::function<void(Annotation&)>& change);
    // The same, as one undo step, when some target `differs`.
    void restyleRecorded(const std::function<bool(const Annotation&)>& differs, const std::function<void(Annotation&)>& change);
    // A width, and a text's font size with it.
    static void giveWidth(Annotation& annotation, double width);
    void loadToolStyle(EditorTool tool);
    void finishOCR(bool showOverlay, const QImage& image, Platform::Size size, const std::optional<OCR::OCRResult>& text,
                   const std::vector<OCR::QRCodeDetector::QRCode>& codes);
    void showTextLayerSelecting();
    const HighlightGeometry* highlightTextGeometry(const OCR::OCRResult& result);
    bool isDarkBackground(const QList<Platform::Rect>& rects) const;
    void clearStylePreview();
    // Index of the first annotation with the id.
    std::optional<qsizetype> indexOf(const QUuid& id) const;
    // Writes one annotation back through the published list.
    void replaceAnnotation(qsizetype index, const Annotation& annotation);
    static Annotation moved(const Annotation& annotation, Platform::Size by);
    static Annotation cloned(const Annotation& annotation, Platform::Size offsetBy);
    void deleteAnnotations(const QSet<QUuid>& ids);
    void pullOnImage(const QUuid& id);
    void restore(const Snapshot& snapshot);
    void refreshHistoryFlags();
    void recomputeStepCounter();
    // Puts in a new base image with its geometry and annotations. Every field is set before
    // anything is announced, so that whoever hears a change sees the whole new state.
    void replaceImage(const QImage& image, Platform::Size displaySize, double exportScale, double capturePixelScale,
                      const QList<Annotation>& annotations);
    static QList<Annotation> shifted(QList<Annotation> annotations, Platform::Point d);
    Bands exportBands() const;
    Platform::Rect contentRect() const;
    struct Camera {
        double zoom = 1;
        Platform::Point pan;
    };
    // Zoom and pan that fit the content with a margin.
    Camera contentFit(Platform::Size size) const;
    // What a reset shows in a fit area: the image fitted, or the content when annotations
    // reach well out of it.
    Camera resetCamera(Platform::Size fitArea) const;
    // Moves the camera without ending its following of the fit.
    void placeCamera(const Camera& camera);
    Platform::Point clampedCameraOrigin(Platform::Point origin, Platform::Size size, double scale) const;

    QImage m_baseImage;
    Platform::Size m_displaySize;
    double m_exportScale = 1;
    double m_capturePixelScale = 1;
    double m_fitScale = 1;
    double m_zoomLevel = 1;
    QList<Annotation> m_annotations;
    EditorTool m_tool = EditorTool::arrow;
    QString m_colorHex;
    double m_lineWidth = 0;
    Annotation::FillStyle m_fillStyle = Annotation::FillStyle::outline;
    bool m_roundedCorners = false;
    Annotation::TextStyle m_textStyle = Annotation::TextStyle::background;
    QSet<QUuid> m_selectedIDs;
    QPointer<QObject> m_canvas;
    bool m_canUndo = false;
    bool m_canRedo = false;
    std::optional<Platform::Rect> m_cropRect;
    std::optional<OCR::OCRResult> m_ocrResult;
    mutable std::optional<std::optional<OCR::OCRResult>> m_visibleText; // none: to be worked out again
    bool m_showLiveText = false;
    bool m_isRunningOCR = false;
    bool m_isExtractingText = false;
    int m_stylePopoverCount = 0;

    mutable std::uint64_t m_nextSnapshotSerial = 1;
    QList<Snapshot> m_undoStack; // oldest first
    QList<Snapshot> m_redoStack; // most recently undone last

    mutable std::optional<QImage> m_blurredFull;
    mutable std::optional<QImage> m_pixelatedFull;
    mutable std::optional<QColor> m_matteColor;

    Platform::Rect m_workspace;
    Platform::Point m_panOffset;
    Platform::Size m_viewportArea;
    Platform::Size m_fitArea;
    bool m_openedFitToContent = false;
    bool m_followsFit = true;
    std::optional<Platform::Size> m_fittedFor; // the fit area the camera was last fitted to
    double m_devicePixelRatio = 1;

    TextServices m_services;
    std::shared_ptr<OCR::VisionOCREngine::Token> m_ocrToken;
    std::optional<HighlightGeometry> m_highlightGeometry;

    std::optional<Snapshot> m_stylePreviewBaseline;
    std::optional<WorkingStyle> m_stylePreviewWorking;
    std::optional<MarkedStyle> m_markedStyle;
    bool m_previewTouchedCanvas = false;
    bool m_previewTouchedColor = false;
    bool m_previewTouchedWidth = false;
    bool m_previewTouchedFill = false;
    bool m_previewTouchedTextStyle = false;
};
