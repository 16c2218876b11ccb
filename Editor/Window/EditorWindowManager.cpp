/*
 * Opens, finds and closes editors and keeps their window levels in step with the focus. Opening
 * either raises the controller already held under the key or creates one, shows it and, if it came
 * without annotations, looks for stored ones in the background. Focus and activation changes run
 * through applyKeyState and parkAll to setAbove, which remembers the level last set for each
 * controller. The controller list decides what counts as open: closing takes a controller out of
 * it, and callbacks that arrive late check it first.
 */
#include "Editor/Window/EditorWindowManager.h"

#include "Editor/AnnotationFile.h"
#include "Editor/EditorViewModel.h"
#include "Editor/Window/EditorColorPanel.h"
#include "Editor/Window/EditorWindow.h"
#include "Editor/Window/EditorWindowController.h"
#include "History/CaptureHistoryInterface.h"
#include "Platform/FutureWatch.h"
#include "Platform/Log.h"
#include "Platform/Services.h"
#include "Platform/WindowRoles.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QWindow>

namespace {

// Panels, menus and tool windows (the colour dialog, a save dialog over an editor) leave the
// editors' levels alone; any other window of ours sends them back among the rest.
bool canBecomeMain(const QWindow& window)
{
    switch (window.type()) {
    case Qt::Popup:
    case Qt::ToolTip:
    case Qt::Tool:
    case Qt::Dialog:
    case Qt::Sheet:
    case Qt::Drawer:
    case Qt::SplashScreen:
        return false;
    default:
        return true;
    }
}

} // namespace

EditorWindowManager::EditorWindowManager(EditorWindowEnvironment environment, QObject* parent)
    : QObject(parent), m_env(std::move(environment))
{
    // Without a GUI application there is no focus to follow, and levels change only through direct
    // calls.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::focusWindowChanged, this, [this](QWindow* window) {
            if (window)
                applyKeyState(window);
            else
                parkAll();
        });
        // Activation can arrive before any window has the focus; applyKeyState then does nothing,
        // and the focus signal brings the window later.
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                applyKeyState(QGuiApplication::focusWindow());
            else
                parkAll();
        });
    }
}

// The open editors are children: they go with the manager and report nothing more.
EditorWindowManager::~EditorWindowManager() = default;

bool EditorWindowManager::applicationIsActive() const
{
    return m_env.applicationIsActive ? m_env.applicationIsActive()
                                     : QGuiApplication::applicationState() == Qt::ApplicationActive;
}

EditorWindowController* EditorWindowManager::controller(const QUuid& key) const
{
    for (EditorWindowController* c : m_controllers) {
        // An editor opened without a key never matches, because an empty optional is unequal to
        // any id.
        if (c->editKey() == key)
            return c;
    }
    return nullptr;
}

void EditorWindowManager::open(const CaptureResult& result, const AnnotationList& initialAnnotations,
                               const std::optional<QUuid>& key, const std::optional<QString>& sourceFile)
{
    open(result, initialAnnotations, key, sourceFile, {});
}

EditorViewModel* EditorWindowManager::open(const CaptureResult& given, const AnnotationList& initialAnnotations,
                                           const std::optional<QUuid>& key, const std::optional<QString>& sourceFile,
                                           EditorCallbacks callbacks)
{
    // Without a key there is nothing to match, so each such call opens another editor, even for
    // the same capture.
    if (key) {
        // For an editor that is already open, the given result, annotations and source file go
        // unused. Callbacks are replaced one by one, so an empty one leaves the earlier opener's
        // in place.
        if (EditorWindowController* existing = controller(*key)) {
            // The editor comes forward and takes the callbacks that were passed.
            EditorCallbacks& held = existing->callbacks();
            if (callbacks.onEdited)
                held.onEdited = std::move(callbacks.onEdited);
            if (callbacks.onSaved)
                held.onSaved = std::move(callbacks.onSaved);
            if (callbacks.onCopied)
                held.onCopied = std::move(callbacks.onCopied);
            if (callbacks.onClosed)
                held.onClosed = std::move(callbacks.onClosed);
            bringForward(*existing);
            if (m_env.refreshOpenCaptures)
                m_env.refreshOpenCaptures();
            return &existing->viewModel();
        }
    }

    const QList<Annotation> annotations = AnnotationFile::fromJsonArray(initialAnnotations);
    QPointer<EditorWindowManager> self(this);
    auto* c = new EditorWindowController(
        {given, annotations, key, sourceFile, std::move(callbacks)}, m_env,
        [self, refresh = m_env.refreshOpenCaptures](EditorWindowController& closed) {
            // Only the first close finds the controller in the list, so it is scheduled for
            // deletion once. Its level entry has to go too: a later controller could be allocated
            // at the same address and would seem to have its level set already.
            if (self && self->m_controllers.removeOne(&closed)) {
                self->m_above.remove(&closed);
                closed.deleteLater(); // after the close event that got here
            }
            // This is a copy of the hook, so it does not depend on the manager still existing. It
            // runs after the removal, so that whoever asks for the open editors no longer sees
            // this one.
            if (refresh)
                refresh();
        },
        this);
    m_controllers.append(c);
    EditorWindow& window = c->window();
    // Asking for the id creates the native window. Before that windowHandle is null, and setAbove
    // would return without doing anything.
    window.winId(); // the window's level is set before it maps
    setAbove(*c, applicationIsActive());
    window.show();
    if (m_env.claimTaskbar)
        m_env.claimTaskbar();
    window.raise();
    window.activateWindow();
    if (m_env.refreshOpenCaptures)
        m_env.refreshOpenCaptures();
    // Tests what the caller passed, not the parsed list. The history is searched under the key, or
    // under the capture's id when there is no key.
    if (initialAnnotations.isEmpty())
        restoreFromHistory(*c, key.value_or(given.id));
    return &c->viewModel();
}

void EditorWindowManager::restoreFromHistory(EditorWindowController& controller, const QUuid& id)
{
    if (!m_env.history)
        return;
    for (const HistoryEntry& entry : m_env.history->entries()) {
        if (entry.id != id)
            continue;
        // Without a file of marks, the common case, there is nothing to wait for.
        const QString file = QDir(m_env.history->directory()).filePath(AnnotationFile::fileName(entry.id));
        if (!QFileInfo::exists(file))
            return;
        // Counted up once per restore and down on each way out of the callbacks: no base picture,
        // or the marks' read finished. A new early return there needs its own decrement, or
        // isRestoring stays true.
        ++m_restoring;
        // The editor can be closed and deleted while the files are read; the guarded pointer then
        // turns null.
        QPointer<EditorWindowController> target(&controller);
        // The base picture and then the marks, both read off the main thread.
        Platform::whenFinished<QImage>(m_env.history->baseImage(entry), this, [this, target, file](const std::optional<QImage>& read) {
            // A failed read and a null image are treated alike: the restore ends and the editor
            // keeps the picture it opened with.
            const QImage base = read.value_or(QImage());
            if (base.isNull()) {
                --m_restoring;
                return;
            }
            // Started only now because the loader needs the size of the base picture.
            Platform::whenFinished<AnnotationFile::Loaded>(
                AnnotationFile::loadInBackground(file, base.size()), this,
                [this, target, base](const std::optional<AnnotationFile::Loaded>& loaded) {
                    --m_restoring;
                    // A live pointer is not enough: a closed controller exists until its deferred
                    // deletion runs, but has already left the list.
                    const bool open = target && m_controllers.contains(target.data());
                    // A refusal is reported even if the editor has closed meanwhile, then without
                    // a window.
                    if (loaded && !loaded->refusal.isEmpty() && m_env.annotationsRefused)
                        m_env.annotationsRefused(loaded->refusal, open ? &target->window() : nullptr);
                    // The last condition does the work: adoptStoredEdit runs only for an open
                    // editor with annotations to take, and the message is logged only when it
                    // declines.
                    if (open && loaded && !loaded->annotations.isEmpty() && !target->adoptStoredEdit(base, loaded->annotations))
                        Platform::logFailure(
                            QStringLiteral("Morvex: stored annotations came after the editor was used; it keeps what was done"));
                });
        });
        return;
    }
}

void EditorWindowManager::bringForward(EditorWindowController& c)
{
    EditorWindow& window = c.window();
    // Back as it was before it was minimised: maximised stays maximised.
    if (window.isMinimized())
        window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    window.show();
    window.raise();
    window.activateWindow();
}

void EditorWindowManager::close(const QUuid& key)
{
    if (EditorWindowController* c = controller(key))
        c->close();
}

// False means that this call closed nothing: there is no editor under the key, no commit hook, or
// the commit did not run.
bool EditorWindowManager::commitAndClose(const QUuid& key, bool copy)
{
    EditorWindowController* c = controller(key);
    if (!c)
        return false;
    EditorViewModel& vm = c->viewModel();
    // A commit that could not run (a file that could not be written) leaves the editor open.
    if (!vm.requestExternalCommit || !vm.requestExternalCommit(copy))
        return false;
    c->close();
    return true;
}

qint64 EditorWindowManager::openPixels(const QUuid& except) const
{
    qint64 pixels = 0;
    for (const EditorWindowController* c : m_controllers) {
        // With a null id every editor counts. With a real one, editors without a key still count,
        // since an empty optional differs from it.
        if (except.isNull() || c->editKey() != except) {
            const QImage& base = c->viewModel().baseImage();
            // One side is widened before multiplying: 50000 by 50000 is 2500000000, more than a
            // 32-bit int can hold.
            pixels += qint64(base.width()) * base.height();
        }
    }
    return pixels;
}

QSet<QUuid> EditorWindowManager::openEditorKeys() const
{
    QSet<QUuid> keys;
    for (const EditorWindowController* c : m_controllers) {
        if (c->editKey())
            keys.insert(*c->editKey());
    }
    return keys;
}

QList<EditorWindowManager::OpenWindow> EditorWindowManager::openWindows()
{
    QList<OpenWindow> list;
    for (EditorWindowController* c : m_controllers) {
        EditorWindow& window = c->window();
        if (!window.isVisible() && !window.isMinimized())
            continue;
        const QString title = window.windowTitle();
        // An entry may be used after its editor, or the manager, has gone. Both are held by
        // guarded pointers and the list is checked again, so a late choice does nothing.
        QPointer<EditorWindowManager> self(this);
        QPointer<EditorWindowController> target(c);
        list.append({title.isEmpty() ? QStringLiteral("Untitled") : title, window.isActiveWindow(), [self, target] {
                         if (self && target && self->m_controllers.contains(target.data()))
                             self->bringForward(*target);
                     }});
    }
    return list;
}

void EditorWindowManager::setAbove(EditorWindowController& c, bool above)
{
    const auto it = m_above.constFind(&c);
    // A controller without an entry is not taken as lowered, so its first call goes through even
    // for false.
    if (it != m_above.constEnd() && *it == above)
        return;
    QWindow* handle = c.window().windowHandle();
    const std::shared_ptr<Platform::WindowRoles> roles =
        m_env.windowRoles ? m_env.windowRoles : Platform::services().find<Platform::WindowRoles>();
    // Nothing is remembered on this path, so a later call with the same level tries again.
    if (!handle || !roles)
        return;
    roles->setKeptAbove(*handle, above);
    m_above.insert(&c, above);
}

void EditorWindowManager::applyKeyState(QWindow* newKey)
{
    if (!newKey)
        return;
    // Settled before any level changes, because focus moving to one of our dialogs or menus must
    // leave the editors where they are.
    bool ours = false;
    for (EditorWindowController* c : m_controllers)
        ours = ours || c->window().windowHandle() == newKey;
    if (ours) {
        // One pass lowers the editor that was active and raises the new one, so at most one is
        // kept above.
        for (EditorWindowController* c : m_controllers)
            setAbove(*c, c->window().windowHandle() == newKey);
        // The colour panel works for one editor: another one becoming active closes it.
        if (QWidget* owner = EditorColorPanel::owner(); owner && owner->window()->windowHandle() != newKey)
            EditorColorPanel::close();
        return;
    }
    if (canBecomeMain(*newKey))
        parkAll();
}

void EditorWindowManager::parkAll()
{
    // Editors already known to be lowered are skipped in setAbove, so repeated calls cost little.
    for (EditorWindowController* c : m_controllers)
        setAbove(*c, false);
}
