#pragma once

#include "Editor/Annotation.h"
#include "Models/CaptureResult.h"
#include "Models/EditorTool.h"
#include "OCR/OCRResult.h"
#include "Platform/Point.h"
#include "Platform/Rect.h"
#include "Platform/Size.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QSize>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <functional>
#include <optional>

class EditorCanvasInterface;

// The whole state of one editor window, without the window: the base image, its layout size,
// the annotations, the tool and its style, the selection, undo and redo, crop and rotate, the
// camera and the export. Positions are in annotation space (points of `displaySize`, origin at
// the image's bottom-left corner, y up); the base image has `exportScale` pixels per point and
// counts its pixels from the top left. Every published field has a change signal, emitted once
// the new value is stored. Main thread only; it draws nothing itself.
class EditorViewModel : public QObject {
    Q_OBJECT
public:
    // `displaySize` is the image's size in annotation space; `initialAnnotations` those of a
    // reopened edit, each of which becomes one undo step.
    EditorViewModel(const CaptureResult& result, Platform::Size displaySize, const QList<Annotation>& initialAnnotations,
                    QObject* parent = nullptr);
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
    void setZoomLevel(double zoom);
    const QList<Annotation>& annotations() const { return m_annotations; }
    void setAnnotations(const QList<Annotation>& annotations);
    EditorTool tool() const { return m_tool; }
    void setTool(EditorTool tool);
    const QString& colorHex() const { return m_colorHex; }
    void setColorHex(const QString& hex);
    double lineWidth() const { return m_lineWidth; }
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
    std::function<void(bool alsoCopy)> requestExternalCommit;
    std::function<void(const QImage& image, const QList<Annotation>& annotations, bool copied)> persistEdit;
    std::function<void()> onImageCopied;

    // The canvas showing this editor: a QObject implementing EditorCanvasInterface, held weakly.
    void setCanvasView(QObject* canvas);
    EditorCanvasInterface* canvasView() const;

    // Undo and redo by whole-state snapshots. An edit calls pushUndo() once before it changes
    // anything; a new record empties the redo history. While text is typed in place, undo and
    // redo belong to the text.
    void pushUndo();
    void undo();
    void redo();

    // Moves every annotation by `d` without an undo step (the caller has recorded one).
    void shiftEverything(Platform::Point d);

    // The whole base image blurred and pixelated (null when the effect failed), and the colour of
    // the bands around the image; each made on first use, remade when the image changes.
    const QImage& blurredFull() const;
    const QImage& pixelatedFull() const;
    QColor matteColor() const;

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
    // the view space has its origin at the viewport's bottom-left corner, y up.
    void zoomIn();
    void zoomOut();
    // Back to the fitted image, or to the whole content when annotations reach out of it.
    void zoomReset();
    // The zoom at which the image shows at its captured size.
    void zoomToActualSize();
    // Zooms to `zoom` keeping the image point `logical` under the view point `inView`.
    void anchoredZoom(double zoom, Platform::Point logical, Platform::Point inView);
    // The image's size fitted into `size` (small images are scaled up).
    Platform::Size fittedSize(Platform::Size size) const;
    // The part of annotation space the viewport shows; remembers both sizes and clamps the pan.
    Platform::Rect workspaceRect(Platform::Size fitIn, Platform::Size viewport);
    // Once per editor: fits the content when annotations reach out of the image.
    void fitContentAtOpen(Platform::Size size);
    // Shown size relative to the captured size.
    double trueScale() const;

    Platform::Point panOffset() const { return m_panOffset; }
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

private:
    struct Snapshot {
        QList<Annotation> annotations;
        QImage baseImage;
        Platform::Size displaySize;
        double exportScale = 1;
        double capturePixelScale = 1;
    };
    struct Bands {
        int left = 0;
        int right = 0;
        int bottom = 0;
        int top = 0;
    };

    Snapshot snapshot() const;
    void restore(const Snapshot& snapshot);
    void refreshHistoryFlags();
    void recomputeStepCounter();
    void rebuildPixelCaches();
    void setDisplaySize(Platform::Size size);
    Bands exportBands() const;
    Platform::Rect contentRect() const;
    void fitContent(Platform::Size size);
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
    bool m_showLiveText = false;
    bool m_isRunningOCR = false;
    bool m_isExtractingText = false;
    int m_stylePopoverCount = 0;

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
};
