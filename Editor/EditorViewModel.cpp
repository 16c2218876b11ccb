/*
 * Carries the view model's base: it opens with the stored tool and style, publishes changes to
 * views, records and restores history, and swaps the base image. An edit pushes a snapshot of the
 * annotations, image and scales before it changes anything; undo and redo trade such snapshots
 * between two stacks, and restoring one either sets the annotation list or, when the image
 * differs, replaces the whole picture. Filtered images, the matte colour and the redacted text are
 * worked out on first request and cached. Those caches depend on the image, the annotations and
 * the recognised text, so a change to any of these has to drop the matching ones.
 */
#include "Editor/EditorViewModel.h"

#include "Capture/Imaging/ImageExtensions.h"
#include "Editor/EditorCanvasInterface.h"
#include "Editor/ImageProcessor.h"
#include "Editor/RedactedText.h"
#include "OCR/TextRecognizer.h"
#include "Platform/DefaultsStore.h"
#include "Settings/PreferenceKeys.h"
#include "Settings/Preferences.h"

#include <algorithm>

using Platform::Point;
using Platform::Rect;
using Platform::Size;

namespace {

// Stores a published value and announces it, when it changed.
template <typename T, typename Signal>
void publish(EditorViewModel* model, T& field, const T& value, Signal signal)
{
    // An unchanged value ends here without a signal, so a view that writes back the value it has
    // just heard starts no loop.
    if (field == value)
        return;
    field = value;
    emit(model->*signal)(field);
}

// A missing preference and a stored name that matches no tool both end up as the arrow.
EditorTool openingTool(const Preferences& preferences)
{
    const QString stored = preferences.defaults().string(PreferenceKeys::lastEditorTool).value_or(QStringLiteral("arrow"));
    const EditorTool tool = fromRawValue<EditorTool>(stored).value_or(EditorTool::arrow);
    return tool == EditorTool::crop ? EditorTool::arrow : tool; // an editor never opens cropping
}

// One past the largest number in use, so gaps are not refilled: badges 1, 2 and 5 give 6, and
// without the 5 the next is 3. With no badge at all it is 1.
std::int64_t nextStepNumber(const QList<Annotation>& annotations)
{
    std::optional<std::int64_t> largest;
    for (const Annotation& a : annotations) {
        if (a.kind == Annotation::Kind::step)
            largest = std::max(largest.value_or(a.stepNumber), a.stepNumber);
    }
    return largest ? *largest + 1 : 1;
}

} // namespace

EditorViewModel::TextServices EditorViewModel::TextServices::standard()
{
    TextServices services;
    services.recognize = [](const QImage& image, std::shared_ptr<OCR::VisionOCREngine::Token> token) {
        return OCR::TextRecognizer::shared().recognize(image, std::move(token));
    };
    services.detectQRCodes = [](const QImage& image) { return OCR::QRCodeDetector::detect(image, true, true); };
    return services;
}

EditorViewModel::EditorViewModel(const CaptureResult& result, Size displaySize, const QList<Annotation>& initialAnnotations,
                                 QObject* parent)
    : EditorViewModel(result, displaySize, initialAnnotations, TextServices::standard(), parent)
{
}

// The export scale comes from the widths alone: 2000 pixels across 1000 points give 2. A display
// width under 1 counts as 1, which keeps an empty size from dividing by zero.
EditorViewModel::EditorViewModel(const CaptureResult& result, Size displaySize, const QList<Annotation>& initialAnnotations,
                                 TextServices services, QObject* parent)
    : QObject(parent),
      m_baseImage(result.image),
      m_displaySize(displaySize),
      m_exportScale(result.image.width() / std::max(1.0, displaySize.width)),
      m_capturePixelScale(result.pixelScale),
      m_workspace(0, 0, displaySize.width, displaySize.height),
      m_services(std::move(services))
{
    const Preferences preferences = Preferences::shared();
    m_textStyle = preferences.annotationTextStyle();
    m_tool = openingTool(preferences);
    // Colour, width, fill and corners are read under the tool's own key; the text style above is
    // one for all tools. The fields are written directly, since nobody can be connected yet.
    const QString key = rawValue(m_tool);
    m_colorHex = preferences.toolColorHex(key);
    m_lineWidth = preferences.toolStrokeWidth(key);
    m_fillStyle = preferences.toolFillStyle(key);
    m_roundedCorners = preferences.toolRoundedCorners(key);

    startWith(initialAnnotations);
    m_canUndo = !m_undoStack.isEmpty();
    // The visible text follows the annotations and the recognised text, however they change.
    const auto forget = [this] { m_visibleText.reset(); };
    // Connected in the constructor, these run before any slot connected later to the same signal,
    // so a view that reads visibleText() in answer to the signal gets a freshly worked out one.
    connect(this, &EditorViewModel::annotationsChanged, this, forget);
    connect(this, &EditorViewModel::ocrResultChanged, this, forget);
    if (m_tool == EditorTool::highlighter)
        runOCR(false); // so strokes can snap to the text once it is known
}

void EditorViewModel::startWith(const QList<Annotation>& annotations)
{
    if (annotations.isEmpty())
        return;
    // Each reopened annotation is one undo step, the last one undone first.
    m_annotations = annotations;
    // Step i holds the first i annotations: for A, B, C the stack becomes {}, {A}, {A, B}, and the
    // first undo removes C. The steps take the current image and scales, so those must be in place
    // before this runs.
    for (qsizetype i = 0; i < annotations.size(); ++i)
        m_undoStack.append({annotations.first(i), m_baseImage, m_displaySize, m_exportScale, m_capturePixelScale,
                            m_nextSnapshotSerial++});
    stepCounter = nextStepNumber(annotations);
}

bool EditorViewModel::adoptStoredEdit(const QImage& base, Size displaySize, const QList<Annotation>& annotations)
{
    if (annotations.isEmpty() || base.isNull() || !m_undoStack.isEmpty() || !m_redoStack.isEmpty() || !m_annotations.isEmpty()
        || m_cropRect)
        return false; // what the user did meanwhile is theirs
    // The image goes in before the history is built. The other way round, the steps would hold the
    // flattened picture and an undo would bring it back.
    replaceImage(base, displaySize, base.width() / std::max(1.0, displaySize.width), m_capturePixelScale, annotations);
    startWith(annotations);
    // startWith() fills the undo stack without announcing it.
    refreshHistoryFlags();
    return true;
}

EditorViewModel::~EditorViewModel()
{
    // Nobody is left to show a recognition that has not started yet.
    if (m_ocrToken)
        m_ocrToken->cancel();
}

void EditorViewModel::setFitScale(double scale) { publish(this, m_fitScale, scale, &EditorViewModel::fitScaleChanged); }
void EditorViewModel::setZoomLevel(double zoom)
{
    // Cleared even when the zoom turns out to be the same, and before the signal, so a listener
    // already sees that the camera no longer follows the fit.
    m_followsFit = false;
    publish(this, m_zoomLevel, zoom, &EditorViewModel::zoomLevelChanged);
}
// This and the plain setters around it only publish the value; they store no preference and
// restyle no annotation.
void EditorViewModel::setTool(EditorTool tool) { publish(this, m_tool, tool, &EditorViewModel::toolChanged); }
void EditorViewModel::setColorHex(const QString& hex) { publish(this, m_colorHex, hex, &EditorViewModel::colorHexChanged); }
void EditorViewModel::publishLineWidth(double width) { publish(this, m_lineWidth, width, &EditorViewModel::lineWidthChanged); }
void EditorViewModel::setFillStyle(Annotation::FillStyle style) { publish(this, m_fillStyle, style, &EditorViewModel::fillStyleChanged); }
void EditorViewModel::setRoundedCorners(bool rounded) { publish(this, m_roundedCorners, rounded, &EditorViewModel::roundedCornersChanged); }
void EditorViewModel::setTextStyle(Annotation::TextStyle style) { publish(this, m_textStyle, style, &EditorViewModel::textStyleChanged); }
void EditorViewModel::setShowLiveText(bool show) { publish(this, m_showLiveText, show, &EditorViewModel::showLiveTextChanged); }
void EditorViewModel::setRunningOCR(bool running) { publish(this, m_isRunningOCR, running, &EditorViewModel::isRunningOCRChanged); }
void EditorViewModel::setExtractingText(bool extracting) { publish(this, m_isExtractingText, extracting, &EditorViewModel::isExtractingTextChanged); }
void EditorViewModel::setStylePopoverCount(int count) { publish(this, m_stylePopoverCount, count, &EditorViewModel::stylePopoverCountChanged); }
void EditorViewModel::setPanOffset(Point offset)
{
    m_followsFit = false;
    // Compared by hand because publish() passes the new value to the signal, and this signal takes
    // none. The selection and the crop rectangle below are handled the same way for that reason.
    if (m_panOffset == offset)
        return;
    m_panOffset = offset;
    emit panOffsetChanged();
}

// Records no undo step and compares nothing: each call announces a change, even for an equal list.
void EditorViewModel::setAnnotations(const QList<Annotation>& annotations)
{
    m_annotations = annotations;
    emit annotationsChanged();
}

void EditorViewModel::setSelectedIDs(const QSet<QUuid>& ids)
{
    if (m_selectedIDs == ids)
        return;
    m_selectedIDs = ids;
    emit selectedIDsChanged();
}

void EditorViewModel::setCropRect(const std::optional<Rect>& rect)
{
    if (m_cropRect == rect)
        return;
    m_cropRect = rect;
    emit cropRectChanged();
}

void EditorViewModel::setOcrResult(const std::optional<OCR::OCRResult>& result)
{
    // Only going from none to none is silent. Two results are not compared, so a new recognition
    // is announced even if it reads the same.
    if (!m_ocrResult && !result)
        return;
    m_ocrResult = result;
    emit ocrResultChanged();
}

// The reference points into the cache, which the next change of the annotations or the recognised
// text empties. Copy the result before editing if it is needed afterwards.
const std::optional<OCR::OCRResult>& EditorViewModel::visibleText() const
{
    if (!m_visibleText) {
        // The outer optional says whether the answer is known, the inner one whether there is
        // text. Both branches yield the inner type, so having no text is cached as an answer too;
        // a bare nullopt would empty the outer one and break the dereference below.
        m_visibleText = m_ocrResult ? std::optional(RedactedText::visible(*m_ocrResult, m_annotations, m_displaySize, m_baseImage.size()))
                                    : std::nullopt;
    }
    return *m_visibleText;
}

void EditorViewModel::setCanvasView(QObject* canvas) { m_canvas = canvas; }

// Null once the canvas has been destroyed, or when the object does not implement the interface, so
// callers test it before use.
EditorCanvasInterface* EditorViewModel::canvasView() const { return qobject_cast<EditorCanvasInterface*>(m_canvas.data()); }

// Cheap despite the image, because Qt shares the pixels and the list until one side is modified.
// Each call uses up a new serial.
EditorViewModel::Snapshot EditorViewModel::snapshot() const
{
    return {m_annotations, m_baseImage, m_displaySize, m_exportScale, m_capturePixelScale, m_nextSnapshotSerial++};
}

// The flags are copies of whether the stacks are empty, so this has to follow whatever fills or
// drains one.
void EditorViewModel::refreshHistoryFlags()
{
    publish(this, m_canUndo, !m_undoStack.isEmpty(), &EditorViewModel::canUndoChanged);
    publish(this, m_canRedo, !m_redoStack.isEmpty(), &EditorViewModel::canRedoChanged);
}

void EditorViewModel::pushUndo()
{
    m_undoStack.append(snapshot());
    m_redoStack.clear();
    refreshHistoryFlags();
}

void EditorViewModel::restore(const Snapshot& s)
{
    // The cache key tells whether both images share the same pixel data, without reading a pixel.
    // If they do, only the annotations are set, and the recognised text, the filtered images and
    // the camera survive the undo.
    if (s.baseImage.cacheKey() == m_baseImage.cacheKey() && s.displaySize == m_displaySize)
        setAnnotations(s.annotations);
    else
        replaceImage(s.baseImage, s.displaySize, s.exportScale, s.capturePixelScale, s.annotations);
}

void EditorViewModel::undo()
{
    if (EditorCanvasInterface* canvas = canvasView(); canvas && canvas->isEditingTextInline()) {
        if (canvas->canUndoText())
            canvas->undoText();
        // Returns even when the text has nothing left to undo, so a key press while typing never
        // reaches the annotations.
        return;
    }
    if (m_undoStack.isEmpty())
        return;
    const Snapshot previous = m_undoStack.takeLast();
    // The current state is saved before restore() overwrites it; otherwise redo would have nothing
    // to return to.
    m_redoStack.append(snapshot());
    restore(previous);
    // The selection may name annotations that the restored list does not hold.
    setSelectedIDs({});
    recomputeStepCounter();
    refreshHistoryFlags();
}

void EditorViewModel::redo()
{
    if (EditorCanvasInterface* canvas = canvasView(); canvas && canvas->isEditingTextInline()) {
        if (canvas->canRedoText())
            canvas->redoText();
        return;
    }
    if (m_redoStack.isEmpty())
        return;
    const Snapshot next = m_redoStack.takeLast();
    // The pushed state gets a new serial, so a step that was undone and redone no longer matches
    // the number topUndoStep() gave before.
    m_undoStack.append(snapshot()); // not through pushUndo(): the other redo steps stay
    restore(next);
    setSelectedIDs({});
    recomputeStepCounter();
    refreshHistoryFlags();
}

std::optional<std::uint64_t> EditorViewModel::topUndoStep() const
{
    if (m_undoStack.isEmpty())
        return std::nullopt;
    return m_undoStack.last().serial;
}

void EditorViewModel::abandonAnnotation(const QUuid& id, std::uint64_t step)
{
    // With an empty stack the optional is empty and equals no number, so the annotation is then
    // removed on its own below.
    if (topUndoStep() == step) {
        cancelActiveDraw();
        return;
    }
    const auto without = [&id](QList<Annotation>& list) { list.removeIf([&id](const Annotation& a) { return a.id == id; }); };
    // Steps lose the annotation but stay on the stacks with their serials. The stack lengths do
    // not change, so the history flags need no refresh.
    for (Snapshot& s : m_undoStack)
        without(s.annotations);
    for (Snapshot& s : m_redoStack)
        without(s.annotations);
    if (indexOf(id)) {
        QList<Annotation> list = m_annotations;
        without(list);
        setAnnotations(list);
    }
    if (lastCommittedID == id)
        lastCommittedID.reset();
    if (m_selectedIDs.contains(id)) {
        QSet<QUuid> ids = m_selectedIDs;
        ids.remove(id);
        setSelectedIDs(ids);
    }
    recomputeStepCounter();
}

void EditorViewModel::recomputeStepCounter() { stepCounter = nextStepNumber(m_annotations); }

// Works on its own copy, so the caller's list is untouched. The curve control and the snapped
// rectangles are absolute positions like the points, and would stay behind if only the points
// moved.
QList<Annotation> EditorViewModel::shifted(QList<Annotation> annotations, Point d)
{
    for (Annotation& a : annotations) {
        for (Point& p : a.points)
            p = {p.x + d.x, p.y + d.y};
        if (a.curveControl)
            a.curveControl = Point{a.curveControl->x + d.x, a.curveControl->y + d.y};
        for (Rect& r : a.snappedRects)
            r = r.offsetBy(d.x, d.y);
    }
    return annotations;
}

void EditorViewModel::shiftEverything(Point d) { setAnnotations(shifted(m_annotations, d)); }

const QImage& EditorViewModel::blurredFull() const
{
    // The amount grows with the export scale, 20 at two pixels per point, so the effect keeps its
    // size relative to the picture. The reference holds until the base image is replaced.
    if (!m_blurredFull)
        m_blurredFull = ImageProcessor::gaussianBlur(m_baseImage, m_exportScale * 10);
    return *m_blurredFull;
}

const QImage& EditorViewModel::pixelatedFull() const
{
    if (!m_pixelatedFull)
        m_pixelatedFull = ImageProcessor::pixelate(m_baseImage, m_exportScale * 12);
    return *m_pixelatedFull;
}

namespace {

bool holdsKind(const QList<Annotation>& annotations, Annotation::Kind kind)
{
    return std::any_of(annotations.cbegin(), annotations.cend(), [kind](const Annotation& a) { return a.kind == kind; });
}

const QImage& noImage()
{
    // Static, so that callers can be handed a reference that outlives the call.
    static const QImage none;
    return none;
}

} // namespace

const QImage& EditorViewModel::blurredFullFor(const QList<Annotation>& annotations) const
{
    return holdsKind(annotations, Annotation::Kind::blur) ? blurredFull() : noImage();
}

const QImage& EditorViewModel::pixelatedFullFor(const QList<Annotation>& annotations) const
{
    return holdsKind(annotations, Annotation::Kind::pixelate) ? pixelatedFull() : noImage();
}

QColor EditorViewModel::matteColor() const
{
    // White stands in when no edge colour is found, and is cached like a found one.
    if (!m_matteColor)
        m_matteColor = ImageExtensions::edgeDominantColor(m_baseImage, 128).value_or(QColor(Qt::white));
    return *m_matteColor;
}

// Pushes no undo step and leaves the selection and the step counter alone; those are up to the
// caller.
void EditorViewModel::replaceImage(const QImage& image, Size displaySize, double exportScale, double capturePixelScale,
                                   const QList<Annotation>& annotations)
{
    // What the announcements depend on is noted before the fields are overwritten, so that only
    // real changes are signalled at the end.
    const bool resized = displaySize != m_displaySize;
    const bool hadText = m_ocrResult.has_value();
    const bool textShown = m_showLiveText;
    m_baseImage = image;
    m_displaySize = displaySize;
    m_exportScale = exportScale;
    m_capturePixelScale = capturePixelScale;
    m_annotations = annotations;
    m_blurredFull.reset();
    m_pixelatedFull.reset();
    m_matteColor.reset();
    // The filters are remade only for the marks that show them.
    blurredFullFor(m_annotations);
    pixelatedFullFor(m_annotations);
    // Called only to fill the cache now, while the new image is being put in.
    matteColor();
    // Recognised text described the old image.
    m_ocrResult.reset();
    m_showLiveText = false;
    didAttemptHighlighterOCR = false;
    // The camera comes back to the picture as drawn: fitted while it follows the fit, else
    // centred on it at the zoom the user chose.
    const double zoom = m_zoomLevel;
    const Point pan = m_panOffset;
    if (m_followsFit) {
        // Relies on the new size and annotations set above. The camera fields are written directly
        // because setZoomLevel() and setPanOffset() would end the following of the fit and
        // announce a half-changed state.
        const Camera fitted = resetCamera(m_fitArea);
        // Noted so that a later layout with the same fit area does not count as one still to be
        // fitted.
        m_fittedFor = m_fitArea;
        m_zoomLevel = fitted.zoom;
        m_panOffset = fitted.pan;
    } else {
        const Rect c = contentRect();
        // The pan is the distance from the image's centre to the content's. For an image 800
        // points wide and content from -200 to 800, the centres are 400 and 300, so the pan is
        // -100; content equal to the image gives zero.
        m_panOffset = {c.midX() - displaySize.width / 2, c.midY() - displaySize.height / 2};
    }

    if (resized)
        emit displaySizeChanged(m_displaySize);
    // Signalled by hand: the result is already empty, so setOcrResult() would see no change and
    // stay silent.
    if (hadText)
        emit ocrResultChanged();
    if (textShown)
        emit showLiveTextChanged(false);
    if (m_panOffset != pan)
        emit panOffsetChanged();
    if (m_zoomLevel != zoom)
        emit zoomLevelChanged(m_zoomLevel);
    // Sent even if the list is the same, since it also drops the cached visible text, which was
    // worked out for the old image size.
    emit annotationsChanged();
    emit baseImageChanged();
}
