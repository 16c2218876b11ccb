/*
 * Opens one capture for editing and carries the results outward. The constructor works out the
 * sizes, scales the given annotations, then creates the view model, the view that refers to it and
 * the window around that view, and ties their hooks to the report functions. A finished or saved
 * edit passes through recordEdit, which scales the annotations back to pixels and feeds the
 * history and coordinator hooks before the opener's callback runs. Closing the window ends in
 * windowWillClose.
 */
#include "Editor/Window/EditorWindowController.h"

#include "Editor/AnnotationFile.h"
#include "Editor/EditorViewModel.h"
#include "Editor/Window/EditorOutputFlows.h"
#include "Editor/Window/EditorView.h"
#include "Editor/Window/EditorWindow.h"
#include "Platform/DefaultsStore.h"
#include "Platform/Log.h"
#include "Settings/PreferenceKeys.h"
#include "Settings/Preferences.h"
#include "Utilities/FileNameFormatter.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

using Platform::Size;

namespace {

QList<Annotation> scaled(const QList<Annotation>& annotations, double factor)
{
    QList<Annotation> out;
    out.reserve(annotations.size());
    for (const Annotation& a : annotations)
        out.append(a.scaled(factor));
    return out;
}

// The visible size a window is sized for: its display's, else the main display's.
Size visibleSize(const std::optional<Platform::DisplayInfo>& display, const EditorWindowEnvironment& env)
{
    if (display)
        return display->visibleFrame.size;
    // The hook may be unset and may also answer with no display; both cases fall through to the
    // fixed size, so a window can be sized without a known display.
    if (const auto main = env.mainDisplay ? env.mainDisplay() : std::nullopt)
        return main->visibleFrame.size;
    return EditorLayout::fallbackScreen;
}

// Rounds up to whole points. The small tolerance keeps floating-point noise from adding a point:
// 800.0000001 gives 800, while 800.2 gives 801.
QSize ceiled(Size s) { return {int(std::ceil(s.width - 1e-6)), int(std::ceil(s.height - 1e-6))}; }

} // namespace

EditorWindowController::EditorWindowController(Opening opening, EditorWindowEnvironment environment,
                                               std::function<void(EditorWindowController&)> onClose, QObject* parent)
    : QObject(parent),
      m_env(std::move(environment)),
      m_captureID(opening.result.id),
      m_editKey(opening.editKey),
      m_callbacks(std::move(opening.callbacks)),
      m_onClose(std::move(onClose))
{
    const CaptureResult& result = opening.result;
    std::optional<Platform::DisplayInfo> display = m_env.displayUnderPointer ? m_env.displayUnderPointer() : std::nullopt;
    if (!display && result.displayID && m_env.display)
        display = m_env.display(*result.displayID);
    m_sizes = EditorLayout::windowSizes(Size(result.image.width(), result.image.height()), result.pixelScale,
                                        visibleSize(display, m_env));
    // The image's width here over its width in pixels is the factor for the annotations. An image
    // 2000 pixels wide shown over 1000 points gives 0.5; the lower bound of 1 below keeps an empty
    // image from dividing by zero.
    const Size d = m_sizes.display;

    // Pixels of the opened image to display points.
    const QList<Annotation> initial =
        opening.initialAnnotations.isEmpty() ? QList<Annotation>()
                                             : scaled(opening.initialAnnotations, d.width / std::max(1, result.image.width()));
    EditorViewModel::TextServices text = EditorViewModel::TextServices::standard();
    text.geometry = m_env.textGeometry;
    m_vm = std::make_unique<EditorViewModel>(result, d, initial, std::move(text));
    m_vm->sourceFile = opening.sourceFile;
    m_vm->onImageCopied = [this] { reportCopied(); };
    // An edit that leaves the editor open is reported as a save without a file, any other as a
    // finished edit. Both ways record it first.
    m_vm->persistEdit = [this](const QImage& image, const QList<Annotation>& annotations, bool staysOpen) {
        if (staysOpen)
            reportSaved(image, annotations, std::nullopt);
        else
            reportEdited(image, annotations);
    };
    // The starting point for the comparison in recordEdit: until the view model's base is another
    // image, the history is told to keep the one it has.
    m_lastRecordedBase = result.image;

    m_view = new EditorView(*m_vm, m_env.output);
    EditorOutputFlows& flows = m_view->flows();
    flows.onDone = [this](const QImage& image, const QList<Annotation>& annotations) { reportEdited(image, annotations); };
    flows.onSaved = [this](const QImage& image, const QList<Annotation>& annotations, const std::optional<QString>& file) {
        reportSaved(image, annotations, file);
    };
    flows.onCopied = [this] { reportCopied(); };
    // The lambda refers to the view's flows and does not copy them, so it may run only while the
    // view exists.
    m_vm->commitCopyAndClose = [&flows] { flows.commitDone(); };

    m_window = std::make_unique<EditorWindow>(m_view);
    m_window->setWindowTitle(title(result, opening.sourceFile));
    m_window->onWillClose = [this] { windowWillClose(); };
    place(display);
}

EditorWindowController::~EditorWindowController()
{
    // The window and its view go first: they hold the view model.
    if (m_window)
        m_window->onWillClose = nullptr;
    // With the hook cleared, destroying the window cannot lead back into windowWillClose, so the
    // opener's callbacks and the taskbar release do not run on this path.
    m_window.reset();
}

QString EditorWindowController::title(const CaptureResult& result, const std::optional<QString>& sourceFile)
{
    if (sourceFile)
        return QFileInfo(*sourceFile).fileName();
    return FileNameFormatter::format(Preferences::shared().fileNameTemplate(), result.date);
}

void EditorWindowController::place(const std::optional<Platform::DisplayInfo>& display)
{
    // No maximum: a window moved to a larger display may grow and maximise there; the window
    // manager keeps it within the screen it is on.
    m_window->setMinimumSize(ceiled(m_sizes.minimumContent));
    const QSize content = ceiled(m_sizes.content);
    m_window->resize(content);
    if (!display)
        return; // the desktop centres it
    const Platform::ScreenSpace space = m_env.screenSpace ? m_env.screenSpace() : Platform::ScreenSpace::current();
    const QPointF centre = space.toRoot(display->visibleFrame).center();
    // Half the content is taken off the centre to get the corner: a display centred on 960, 540
    // and content of 800 by 600 put the window at 560, 240.
    m_window->move(int(std::lround(centre.x() - content.width() / 2.0)), int(std::lround(centre.y() - content.height() / 2.0)));
}

bool EditorWindowController::adoptStoredEdit(const QImage& base, const QList<Annotation>& annotations)
{
    // The picture's pixels to display points as at the opening, so the window keeps its size.
    const double toDisplay = m_sizes.display.width / std::max(1, m_vm->baseImage().width());
    // The factor comes from the picture being replaced, not from the new base. If 2000 pixels were
    // shown over 1000 points it is 0.5, and a base of 2000 by 1200 is given 1000 by 600 points. A
    // refusal leaves the last recorded base as it was.
    if (!m_vm->adoptStoredEdit(base, Size(base.width() * toDisplay, base.height() * toDisplay), scaled(annotations, toDisplay)))
        return false;
    m_lastRecordedBase = base; // the history's own
    return true;
}

void EditorWindowController::close()
{
    if (m_window)
        m_window->close();
}

EditorWindowController::Recorded EditorWindowController::recordEdit(const QImage& image, const QList<Annotation>& annotations,
                                                                    const std::optional<QString>& savedFile)
{
    // The inverse direction of the opening: from display points to the pixels in which annotations
    // are stored.
    const QList<Annotation> stored = scaled(annotations, m_vm->exportScale());
    std::optional<QJsonArray> json = AnnotationFile::toJsonArray(stored);
    // The picture is still recorded when its annotations cannot be. The empty array then also
    // makes noteEdit receive no base, as for an edit without annotations.
    if (!json) {
        Platform::logFailure(QStringLiteral("Morvex: the edit's annotations hold a number that is not finite; they are not kept"));
        json = QJsonArray();
    }
    const QImage base = m_vm->baseImage();
    // A file named by this save wins; otherwise the one the view model already knows is passed on,
    // so later edits stay tied to it.
    const std::optional<QString> file = savedFile ? savedFile : m_vm->savedFile;
    // The cache key tells whether two QImages share the same contents without comparing pixels.
    // Copies that share data have equal keys; a separately made image counts as new even if it
    // looks the same.
    const bool newBase = base.cacheKey() != m_lastRecordedBase.cacheKey();
    if (m_env.recordInHistory)
        m_env.recordInHistory(image, newBase ? std::optional(base) : std::nullopt, *json, m_captureID, file);
    // Unlike the history, this hook gets the base with every annotated edit, whether or not it has
    // changed.
    if (m_env.noteEdit)
        m_env.noteEdit(m_captureID, image, json->isEmpty() ? std::nullopt : std::optional(base), *json, file);
    m_lastRecordedBase = base;
    return {base, *json};
}

void EditorWindowController::reportEdited(const QImage& image, const QList<Annotation>& annotations)
{
    const Recorded r = recordEdit(image, annotations, std::nullopt);
    if (m_callbacks.onEdited)
        m_callbacks.onEdited(image, r.base, r.annotations);
}

void EditorWindowController::reportSaved(const QImage& image, const QList<Annotation>& annotations,
                                         const std::optional<QString>& file)
{
    const Recorded r = recordEdit(image, annotations, file);
    // The opener gets the file exactly as it was passed, although the records above may have used
    // the view model's earlier file instead.
    if (m_callbacks.onSaved)
        m_callbacks.onSaved(image, r.base, r.annotations, file);
}

void EditorWindowController::reportCopied()
{
    if (m_callbacks.onCopied)
        m_callbacks.onCopied();
}

void EditorWindowController::windowWillClose()
{
    // Crop is not remembered, so closing during a crop leaves the previously stored tool in place.
    if (m_vm->tool() != EditorTool::crop)
        Preferences::shared().defaults().set(PreferenceKeys::lastEditorTool, rawValue(m_vm->tool()));
    // Cleared before the callbacks below, so that nothing they call can start a save or a commit
    // through these hooks while the window is closing.
    m_vm->requestSaveAs = nullptr;
    m_vm->requestDone = nullptr;
    // Answers the claim the manager made when it showed this window.
    if (m_env.releaseTaskbar)
        m_env.releaseTaskbar();
    if (m_callbacks.onClosed)
        m_callbacks.onClosed();
    // Must stay last: the manager's callback drops this controller from its list and schedules its
    // deletion.
    if (m_onClose)
        m_onClose(*this);
}
