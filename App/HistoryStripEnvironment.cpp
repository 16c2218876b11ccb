/*
 * Fills in the two environments the history strip runs on, tying their callbacks to the shared
 * stores and the platform services. Optional services are looked up when a callback runs, and a
 * missing one gives a neutral answer (no displays, no pointer location, observer id 0) or makes
 * the call do nothing. system() keeps the address of a card-action environment such as actions()
 * returns, so that one is built first and stays in place. Both environments read the same shared
 * history store, so what the cards delete or mark is what the strip lists.
 */
#include "App/HistoryStripEnvironment.h"

#include "Capture/CaptureChrome.h"
#include "Capture/DisplayHelpers.h"
#include "DesignSystem/ReduceMotion.h"
#include "History/CaptureHistoryStore.h"
#include "History/HistoryFiles.h"
#include "History/OpenCapturesRegistry.h"
#include "Platform/ActiveDesktop.h"
#include "Platform/DefaultsStore.h"
#include "Platform/FutureWatch.h"
#include "Platform/GlobalPointer.h"
#include "Platform/Services.h"
#include "Platform/WindowActivation.h"
#include "Platform/WindowRoles.h"
#include "Platform/WindowServer.h"
#include "Platform/Workspace.h"
#include "QuickAccess/Toasts/ToastController.h"
#include "Settings/PreferenceKeys.h"
#include "Settings/Pages/MessageBoxConfirmer.h"
#include "Utilities/ClipboardService.h"
#include "Utilities/SaveService.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <QUrl>

namespace {

CaptureHistoryStore& store() { return CaptureHistoryStore::shared(); }

std::optional<DisplayId> displayUnderPointer()
{
    if (const auto display = DisplayHelpers::screenUnderMouse())
        return display->id;
    return std::nullopt;
}

// The primary display comes first and the others keep the server's order. Without a window server
// the list is empty, so callers can't count on a first element.
QList<HistoryWindowController::Display> displays()
{
    QList<HistoryWindowController::Display> list;
    const auto server = Platform::services().find<Platform::WindowServer>();
    if (!server)
        return list;
    // Taken once for the whole pass, so every rectangle in the list is converted through the same
    // space.
    const Platform::ScreenSpace space = server->screenSpace();
    for (const Platform::DisplayInfo& d : server->displays()) {
        // toAlignedRect() rounds outwards, so a fractional edge is not cut off: a span from 10.4
        // to 20.2 becomes 10 to 21.
        HistoryWindowController::Display display{d.id, space.toRoot(d.frame).toAlignedRect(),
                                                 space.toRoot(d.visibleFrame).toAlignedRect()};
        // Prepending puts the primary at the front wherever the server lists it: B, A (primary), C
        // becomes A, B, C.
        if (d.primary)
            list.prepend(display);
        else
            list.append(display);
    }
    return list;
}

} // namespace

// `quickAccess` and `editors` are kept as plain pointers, so both have to outlive the returned
// environment and its copies.
HistoryCardActions::Environment HistoryStripEnvironment::actions(QuickAccessInterface& quickAccess,
                                                                 EditorWindowManagerInterface& editors, Pin pin)
{
    HistoryCardActions::Environment env;
    env.fullImage = [](const HistoryEntry& e) { return store().fullImage(e); };
    env.baseImage = [](const HistoryEntry& e) { return store().baseImage(e); };
    env.readAnnotations = [](const HistoryEntry& e, QSize baseSize, QObject* context,
                             std::function<void(const StoredAnnotations&)> done) {
        // The path is built from the entry's id at the time of the call. The annotations arrive
        // later through `done`; a null context falls back to the application object, so the wait
        // has an object to belong to.
        const QString file = QDir(store().directory()).filePath(HistoryFiles::annotationsName(e.id));
        Platform::whenReady<StoredAnnotations>(readStoredAnnotations(file, baseSize),
                                               context ? context : QCoreApplication::instance(), std::move(done));
    };
    env.baseImageFile = [](const HistoryEntry& e) {
        return QDir(store().directory()).filePath(HistoryFiles::baseImageName(e.id));
    };
    // isFile() follows symbolic links and is false for a directory, so a folder at the path counts
    // as no file.
    env.fileExists = [](const QString& path) { return QFileInfo(path).isFile(); };
    env.copyImage = [](const QImage& image) { ClipboardService::copy(image); };
    env.quickAccess = &quickAccess;
    env.editors = &editors;
    env.targetDisplay = displayUnderPointer; // the main display when the pointer is on none
    env.displayUnderPointer = displayUnderPointer;
    env.presentToast = [](const ToastContent& content, std::optional<DisplayId> display, bool sound) {
        ToastController::shared().present(content, display, sound);
    };
    env.saveToDefaultLocation = [](const QImage& image, const QDateTime& date, double pixelScale) {
        return SaveService::saveToDefaultLocation(image, date, pixelScale);
    };
    env.setSavedPath = [](const QString& path, const QUuid& id) { store().setSavedPath(path, id); };
    // Without a workspace service this does nothing, and the caller is not told.
    env.reveal = [](const QString& path) {
        if (const auto workspace = Platform::services().find<Platform::Workspace>())
            workspace->revealInFileManager(path);
    };
    env.pin = std::move(pin);
    env.deleteEntry = [](const QUuid& id) { store().deleteCapture(id); };
    env.markReused = [](const QUuid& id) { store().markReused(id); };
    env.writeTempImage = [](const QImage& image, const QDateTime& date) { return SaveService::writeTempImage(image, date); };
    env.writeTempFile = [](const QByteArray& data, const QString& ext, const QDateTime& date) {
        return SaveService::writeTempFile(data, ext, date);
    };
    env.now = [] { return QDateTime::currentDateTime(); };
    // The context bounds the timer's life: if it is destroyed before the time is up, the work does
    // not run. With a null context only the application object's end can drop it.
    env.after = [](int ms, QObject* context, std::function<void()> work) {
        QTimer::singleShot(ms, context ? context : QCoreApplication::instance(), std::move(work));
    };
    return env;
}

HistoryWindowController::Environment HistoryStripEnvironment::system(HistoryCardActions::Environment& actions,
                                                                     SpacePeekPresenter& peek)
{
    // Fetched through get() and used unchecked, so this service has to be installed before the
    // call; the view keeps its address.
    Platform::DefaultsStore& defaults = Platform::services().get<Platform::DefaultsStore>();
    HistoryWindowController::Environment env;
    // A reference into `env`, so what is set on it is part of what is returned.
    HistoryStripView::Environment& view = env.view;
    view.store = &store();
    view.defaults = &defaults;
    view.cards.actions = &actions;
    view.cards.thumbnail = [](const HistoryEntry& e) { return store().thumbnail(e); };
    view.cards.isOpen = [](const QUuid& id) { return OpenCapturesRegistry::shared().isOpen(id); };
    view.cards.now = [] { return QDateTime::currentDateTime(); };
    view.reduceMotion = [] { return ReduceMotion::enabled(); };
    // Read once, while the environment is built: a compositor that starts or stops later does not
    // change it. Without the service the field keeps its default.
    if (const auto roles = Platform::services().find<Platform::WindowRoles>())
        view.translucent = roles->compositorPresent();
    view.openFolder = [](const QString& folder) {
        if (const auto workspace = Platform::services().find<Platform::Workspace>())
            workspace->openUrl(QUrl::fromLocalFile(folder));
    };
    // Only asks: the answer goes back to the strip, and nothing is cleared here. The confirmer
    // lives for this one question.
    view.confirmClear = [](QWidget* over) {
        MessageBoxConfirmer confirmer;
        return confirmer.confirm({QStringLiteral("Clear all capture history?"),
                                  QStringLiteral("This permanently deletes every capture from Morvex's history. Files you saved "
                                                 "elsewhere are not affected."),
                                  QStringLiteral("Clear History")},
                                 over);
    };

    env.displays = displays;
    // nullopt stands for a missing service as well as for a service that has no location to give.
    env.pointer = [] {
        const auto pointer = Platform::services().find<Platform::GlobalPointer>();
        return pointer ? pointer->location() : std::nullopt;
    };
    // The id returned is the one to hand to stopObservingPointer. It is 0 when there is no pointer
    // service, and `moved` is then dropped and never called.
    env.observePointer = [](std::function<void()> moved) {
        const auto pointer = Platform::services().find<Platform::GlobalPointer>();
        return pointer ? pointer->addObserver(std::move(moved)) : 0;
    };
    env.stopObservingPointer = [](int id) {
        if (const auto pointer = Platform::services().find<Platform::GlobalPointer>())
            pointer->removeObserver(id);
    };
    // Follows the pointer observer's rules: keep the id for stopObservingDesktop; 0 means that no
    // service was there to observe.
    env.observeDesktop = [](std::function<void()> switched) {
        const auto desktop = Platform::services().find<Platform::ActiveDesktop>();
        return desktop ? desktop->addObserver(std::move(switched)) : 0;
    };
    env.stopObservingDesktop = [](int id) {
        if (const auto desktop = Platform::services().find<Platform::ActiveDesktop>())
            desktop->removeObserver(id);
    };
    // Read from the defaults at each call, so a changed preference counts from the next question
    // on.
    env.followsPointer = [] {
        return Platform::services().get<Platform::DefaultsStore>().boolValue(PreferenceKeys::previewsFollowMouse);
    };
    // A copy of the view's callback, so both give the same answer. It has to come after
    // view.reduceMotion is set, or an empty function would be copied.
    env.reduceMotion = view.reduceMotion;
    env.registerOwnWindow = [](QWidget& window) { CaptureChrome::registerWindow(&window); };
    env.makeFloatingPanel = [](QWidget& panel) {
        const auto roles = Platform::services().find<Platform::WindowRoles>();
        // Asking for the id forces the native window into being. A panel that was never shown has
        // no windowHandle() before that, and the role would be skipped.
        panel.winId();
        if (roles && panel.windowHandle())
            roles->makeFloatingPanel(*panel.windowHandle());
    };
    env.keyboardFocus = []() -> quint32 {
        const auto activation = Platform::services().find<Platform::WindowActivation>();
        return activation ? activation->keyboardFocus() : 0;
    };
    env.peekPresenter = &peek;
    env.entries = [] { return store().entries(); };
    env.fullImage = [](const HistoryEntry& e) { return store().fullImage(e); };
    return env;
}
