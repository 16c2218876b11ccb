/*
 * Runs start-up as a sequence of injected steps, and later answers file, reopen and quit requests
 * through the same set. The defaults store carries what must survive between launches: the last
 * build run, whether onboarding is complete and whether an update notice is still owed; together
 * with screen access these choose the first window. Finishing start-up flips m_didFinishLaunching,
 * after which openURLs() forwards files instead of collecting them. Quit requests pass through
 * requestTermination(), which ends the application only when applicationShouldTerminate() answers
 * now.
 */
#include "App/AppDelegate.h"

#include "Platform/DefaultsStore.h"
#include "Settings/PreferenceKeys.h"

#include <QApplication>
#include <QTimer>

AppDelegate::AppDelegate(Steps steps, Platform::DefaultsStore& defaults, bool isTestRunner, QObject* parent)
    : QObject(parent), m_steps(std::move(steps)), m_defaults(defaults), m_isTestRunner(isTestRunner)
{
    // windows and whenIdle are called without a check elsewhere, and calling an empty
    // std::function throws, so both get a default here.
    if (!m_steps.windows)
        m_steps.windows = [] { return QApplication::topLevelWidgets(); };
    // With this as the timer's context, the work is dropped if the delegate is destroyed before
    // the delay is over.
    if (!m_steps.whenIdle)
        m_steps.whenIdle = [this](std::function<void()> work) { QTimer::singleShot(idleDelayMs, this, std::move(work)); };
}

void AppDelegate::call(const std::function<void()>& step)
{
    if (step)
        step();
}

void AppDelegate::applicationDidFinishLaunching()
{
    call(m_steps.registerDefaults);
    // A stored location of the user's own makes the default directory unnecessary.
    if (!m_defaults.data(PreferenceKeys::saveLocationBookmark))
        call(m_steps.ensureDefaultSaveDirectory);
    m_defaults.registerDefaults({{toolTipDelayKey, toolTipDelayMs}});
    call(m_steps.enterTrayOnlyState);
    const bool launchedAtLogin = m_steps.wasLaunchedAtLogin && m_steps.wasLaunchedAtLogin();
    call(m_steps.createCaptureCoordinator);
    call(m_steps.createHistoryStore);

    if (!m_isTestRunner) {
        call(m_steps.startUpdates);
        call(m_steps.watchTerminationSignal);
        call(m_steps.registerHotkeys);
        call(m_steps.startMaintainingSystemChords);
    }

    // Start-up does only what the first hot key needs; the warm-ups, in their order, once
    // Morvex is idle (the recogniser's alone took much of start-up's time).
    m_steps.whenIdle([this] {
        call(m_steps.prewarmTextRecognition);
        call(m_steps.prewarmQRDetection);
        call(m_steps.prewarmCaptureEffects);
        call(m_steps.prewarmToasts);
        call(m_steps.prewarmSelectionOverlay);
    });

    if (!m_isTestRunner) {
        QString shortVersion;
        // Comes before the first window is chosen, as that choice needs the answer. It also stores
        // the current build, whichever window follows.
        const bool buildChanged = runBuildCheck(&shortVersion);
        showFirstWindow(launchedAtLogin, buildChanged, shortVersion);
    }

    // Set before the held files are opened, so that a file arriving while openFiles runs goes
    // straight on and is not left in the list.
    m_didFinishLaunching = true;
    if (!m_pendingFileOpens.isEmpty()) {
        const QList<QUrl> files = std::exchange(m_pendingFileOpens, {});
        if (m_steps.openFiles)
            m_steps.openFiles(files);
    }
}

// True only when an earlier build is on record and differs. With "41" stored and "42" running it
// returns true and stores "42"; the next launch of "42" returns false, as does a first launch with
// nothing stored. shortVersion is filled in either way.
bool AppDelegate::runBuildCheck(QString* shortVersion)
{
    const BuildInfo info = m_steps.readBuild ? m_steps.readBuild() : BuildInfo{};
    *shortVersion = info.shortVersion;
    const std::optional<QVariant> stored = m_defaults.storedObject(PreferenceKeys::lastRunBuild);
    // A stored value that is not a string counts as no earlier build, so it raises no notice.
    const std::optional<QString> previous = stored && stored->typeId() == QMetaType::QString
        ? std::optional<QString>(stored->toString())
        : std::nullopt;
    // A build without a number leaves the stored one alone, so the next numbered build is still
    // compared with the last numbered one.
    if (info.build.isEmpty())
        return false;
    m_defaults.set(PreferenceKeys::lastRunBuild, info.build);
    return previous && *previous != info.build;
}

// The cases are tried in order of precedence: onboarding, then a launch at login, then missing
// screen access, and last the notice or the home window. Each ends the choice, so at most one
// window step is called.
void AppDelegate::showFirstWindow(bool launchedAtLogin, bool buildChanged, const QString& shortVersion)
{
    if (!m_defaults.boolValue(PreferenceKeys::hasCompletedOnboarding)) {
        call(m_steps.showOnboarding);
        return;
    }
    // A notice held back by the permission window waits for the next home window.
    const bool noticeDue = buildChanged || m_defaults.boolValue(PreferenceKeys::updatedNoticePending);
    const auto presentNotice = [&] {
        // The flag goes before the notice is shown, so one pending notice is shown once.
        m_defaults.remove(PreferenceKeys::updatedNoticePending);
        if (m_steps.presentUpdatedNotice)
            m_steps.presentUpdatedNotice(shortVersion);
    };
    // A launch at login stays without a window unless this very launch changed the build. A notice
    // pending from earlier keeps its flag for an ordinary launch.
    if (launchedAtLogin) {
        if (buildChanged)
            presentNotice();
        return;
    }
    if (m_steps.hasScreenAccess && !m_steps.hasScreenAccess()) {
        call(m_steps.showPermissionWindow);
        // Only a new change writes the flag. One left by an earlier launch is not cleared here, so
        // it survives repeated launches without access.
        if (buildChanged)
            m_defaults.set(PreferenceKeys::updatedNoticePending, true);
        return;
    }
    if (noticeDue)
        presentNotice();
    else
        call(m_steps.showHome);
}

void AppDelegate::openURLs(const QList<QUrl>& urls)
{
    QList<QUrl> files;
    for (const QUrl& url : urls) {
        if (url.isLocalFile())
            files.append(url);
    }
    if (files.isEmpty())
        return;
    if (!m_didFinishLaunching) {
        m_pendingFileOpens.append(files);
        return;
    }
    if (m_steps.openFiles)
        m_steps.openFiles(files);
}

// inherits() compares the class name as text, so renaming EditorWindow would quietly change this
// rule and hasTitleBar(). Tool windows, popups and tooltips fail the type test; windows that
// bypass the window manager or refuse focus fail the last one.
bool AppDelegate::isOrdinaryWindow(const QWidget& window)
{
    if (!window.isWindow())
        return false;
    if (window.inherits("EditorWindow"))
        return true;
    const Qt::WindowType type = window.windowType();
    if (type != Qt::Window && type != Qt::Dialog)
        return false;
    return !window.windowFlags().testFlag(Qt::X11BypassWindowManagerHint)
        && !window.windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus);
}

bool AppDelegate::hasTitleBar(const QWidget& window)
{
    // An editor window draws its own title bar.
    return window.inherits("EditorWindow") || !window.windowFlags().testFlag(Qt::FramelessWindowHint);
}

QList<QWidget*> AppDelegate::ordinaryTitledWindows() const
{
    QList<QWidget*> out;
    for (QWidget* window : m_steps.windows()) {
        if (window && isOrdinaryWindow(*window) && hasTitleBar(*window))
            out.append(window);
    }
    return out;
}

namespace {

bool isShown(const QWidget& window) { return window.isVisible() && !window.isMinimized(); }

void bringForward(QWidget& window)
{
    window.raise();
    window.activateWindow();
}

} // namespace

// Tries three things in turn: raise the first shown window, else restore all minimised ones, else
// open onboarding or home. It returns false only when it restored minimised windows.
bool AppDelegate::applicationShouldHandleReopen()
{
    const QList<QWidget*> windows = ordinaryTitledWindows();
    for (QWidget* window : windows) {
        if (isShown(*window)) {
            bringForward(*window);
            return true;
        }
    }
    QList<QWidget*> minimised;
    for (QWidget* window : windows) {
        if (window->isMinimized())
            minimised.append(window);
    }
    if (minimised.isEmpty()) {
        if (!m_defaults.boolValue(PreferenceKeys::hasCompletedOnboarding))
            call(m_steps.showOnboarding);
        else
            call(m_steps.showHome);
        return true;
    }
    for (QWidget* window : minimised) {
        // Clearing just this bit keeps the rest of the state, so a window that was maximised
        // before comes back maximised.
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
        window->show();
    }
    bringForward(*minimised.constFirst());
    return false;
}

// An update being installed and a relaunch are checked first, so that they let even an external
// quit through. Otherwise an external quit closes the visible titled windows and is answered with
// cancel.
AppDelegate::TerminateReply AppDelegate::applicationShouldTerminate(QuitRequest request)
{
    if (m_steps.isInstallingUpdate && m_steps.isInstallingUpdate())
        return TerminateReply::now;
    if (m_isRelaunching)
        return TerminateReply::now;
    switch (request) {
    case QuitRequest::internal:
    case QuitRequest::logOut:
        return TerminateReply::now;
    case QuitRequest::externalQuit:
        break;
    }
    // Closing the windows gives their taskbar claims back; Morvex stays in the tray.
    QList<QPointer<QWidget>> open;
    // The windows are collected before any is closed, and held by QPointer because closing one may
    // delete another.
    for (QWidget* window : ordinaryTitledWindows()) {
        if (window->isVisible())
            open.append(window);
    }
    for (const QPointer<QWidget>& window : open) {
        if (window)
            window->close();
    }
    return TerminateReply::cancel;
}

void AppDelegate::requestTermination(QuitRequest request)
{
    if (applicationShouldTerminate(request) == TerminateReply::now)
        call(m_steps.exitApplication);
}

void AppDelegate::applicationWillTerminate()
{
    call(m_steps.giveBackSystemChords);
}
