#include "App/MorvexApp.h"

#include "App/AppDelegate.h"
#include "App/AppHomeWindowController.h"
#include "App/CaptureCoordinator.h"
#include "App/CaptureStack.h"
#include "App/FileEditorOpener.h"
#include "App/Services/GlobalHotkeyManager.h"
#include "App/Services/SystemShortcutManager.h"
#include "App/Services/UpdateManager.h"
#include "App/TerminationWatcher.h"
#include "App/TrayMenu.h"
#include "Capture/CaptureEffects.h"
#include "Capture/CaptureEngine.h"
#include "Capture/CaptureTrace.h"
#include "History/CaptureHistoryStore.h"
#include "OCR/QRCodeDetector.h"
#include "OCR/VisionOCREngine.h"
#include "Onboarding/FirstRunWindowsInterface.h"
#include "Platform/AtomicFileWriter.h"
#include "Platform/DefaultsStore.h"
#include "Platform/Linux/DisplayLossWatch.h"
#include "Platform/Services.h"
#include "QuickAccess/Toasts/ToastController.h"
#include "Settings/Preferences.h"
#include "Utilities/BundleInfo.h"
#include "Utilities/DockIcon.h"
#include "Utilities/SaveService.h"

#include <QApplication>
#include <QFileInfo>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <chrono>
#include <utility>

MorvexApp::MorvexApp(Platform::LaunchRequest launch, QObject* parent)
    : QObject(parent), m_launch(std::move(launch))
{
    auto& defaults = Platform::services().get<Platform::DefaultsStore>();
    AppDelegate::Steps s;
    s.registerDefaults = [&defaults] { Preferences::registerDefaults(defaults); };
    s.ensureDefaultSaveDirectory = [] { Preferences::ensureDefaultSaveDirectoryExists(); };
    s.enterTrayOnlyState = [] { DockIcon::enterTrayOnlyState(); };
    s.wasLaunchedAtLogin = [this] { return m_launch.atLogin; };
    s.createCaptureCoordinator = [this] {
        m_captureStack = std::make_unique<CaptureStack>(CaptureStack::Application{
            .quit = [this] { m_delegate->requestTermination(AppDelegate::QuitRequest::internal); },
            .setRelaunching = [this](bool relaunching) { m_delegate->setRelaunching(relaunching); },
            .trayEdge = [this] { return m_tray ? m_tray->edge() : Qt::TopEdge; },
        });
    };
    s.createHistoryStore = [&defaults] {
        CaptureHistoryStore::shared();
        // Side files of saves and settings writes that were killed, and copies handed out by runs
        // that ended without removing them; the history store sweeps its own folder.
        (void)QtConcurrent::run([settings = QFileInfo(defaults.filePath()).absolutePath()] {
            SaveService::removeLeftOverSideFiles();
            SaveService::removeLeftOverTempFiles();
            AtomicFileWriter::removeStaleSideFiles(settings, std::chrono::minutes(1));
        });
    };
    s.startUpdates = [this] { m_captureStack->startUpdates(); };
    s.watchTerminationSignal = [this] {
        m_termination = new TerminationWatcher(this);
        connect(m_termination, &TerminationWatcher::terminationRequested, this,
                [this] { m_delegate->requestTermination(AppDelegate::QuitRequest::internal); });
    };
    s.registerHotkeys = [] {
        GlobalHotkeyManager::shared().setPressObserver([] { CaptureTrace::begin(); });
        GlobalHotkeyManager::shared().registerAll();
    };
    s.startMaintainingSystemChords = [] {
        SystemShortcutManager::shared().setScreenAccessCheck([] { return CaptureEngine::shared().hasPermission(); });
        SystemShortcutManager::shared().startMaintaining();
    };
    // Only the engine: the recogniser is released when idle, so loaded now it would hold its
    // models for nothing until released; a text capture loads it as it begins, while the user aims.
    s.prewarmTextRecognition = [] { OCR::VisionOCREngine::shared(); };
    s.prewarmQRDetection = [] { OCR::QRCodeDetector::prewarm(); };
    s.prewarmCaptureEffects = [] { CaptureEffects::prewarm(); };
    s.prewarmToasts = [] { ToastController::shared().prewarm(); };
    s.prewarmSelectionOverlay = [this] { m_captureStack->prewarm(); };
    s.readBuild = [] {
        return AppDelegate::BuildInfo{BundleInfo::buildNumber().value_or(QString()), BundleInfo::shortVersion().value_or(QString())};
    };
    s.hasScreenAccess = [] { return CaptureEngine::shared().hasPermission(); };
    s.showOnboarding = [this] { m_captureStack->firstRunWindows().showOnboarding(); };
    s.showPermissionWindow = [this] { m_captureStack->firstRunWindows().showPermissionWindow(); };
    s.showHome = [] { AppHomeWindowController::shared().show(); };
    s.presentUpdatedNotice = [](const QString& version) { AppHomeWindowController::shared().presentUpdatedNotice(version); };
    s.openFiles = [](const QList<QUrl>& files) { FileEditorOpener::open(files); };
    s.isInstallingUpdate = [] { return UpdateManager::shared().isInstallingUpdate(); };
    s.exitApplication = [] { QCoreApplication::exit(0); };
    s.giveBackSystemChords = [] {
        GlobalHotkeyManager::shared().unregisterAll();
        SystemShortcutManager::shared().reconcile({});
    };
    m_delegate = new AppDelegate(std::move(s), defaults, !qEnvironmentVariableIsEmpty("MORVEX_TEST_MODE"), this);

    auto& events = Platform::services().get<Platform::ApplicationEvents>();
    connect(&events, &Platform::ApplicationEvents::reopenRequested, this, [this] { m_delegate->applicationShouldHandleReopen(); });
    connect(&events, &Platform::ApplicationEvents::openFilesRequested, this,
            [this](const QList<QUrl>& files) { m_delegate->openURLs(files); });
    connect(&events, &Platform::ApplicationEvents::sessionEnding, this,
            [this] { m_delegate->requestTermination(AppDelegate::QuitRequest::logOut); });
    connect(qApp, &QCoreApplication::aboutToQuit, this, &MorvexApp::finishWork);
    // A lost display ends the run at once, from inside the event loop: the same work is done
    // there, and the editors' saves are waited for, since nothing after it runs.
    m_displayLoss = std::make_unique<Platform::Linux::DisplayLossWatch>([this] {
        finishWork();
        SaveService::editorSaveQueue().waitForDone();
    });
}

// The engines stop here, while everything their work uses is there, rather than among the
// statics at exit. The coordinator hands its last captures to the history before the history
// stops taking them.
void MorvexApp::finishWork()
{
    if (std::exchange(m_workFinished, true))
        return;
    m_delegate->applicationWillTerminate();
    FileEditorOpener::cancelPending();
    if (m_captureStack)
        m_captureStack->coordinator().finishBeforeQuit();
    CaptureHistoryStore::shared().shutdown();
    CaptureEffects::shutdown();
    Platform::services().get<Platform::DefaultsStore>().flush();
    SaveService::removeTempFiles(); // the copies handed to other applications
}

MorvexApp::~MorvexApp()
{
    m_displayLoss.reset();
    // The parts go first (an editor that closes may still save); then the work they handed to
    // the shared queues ends, before the application and the statics that work uses go.
    m_captureStack.reset();
    m_tray.reset();
    SaveService::editorSaveQueue().waitForDone();
    QThreadPool::globalInstance()->waitForDone();
}

int MorvexApp::run()
{
    // The scene comes first; the delegate then brings everything else up.
    m_tray = std::make_unique<TrayMenu>(GlobalHotkeyManager::shared());
    m_tray->show();
    m_delegate->openURLs(m_launch.files);
    m_delegate->applicationDidFinishLaunching();
    if (m_captureStack)
        m_captureStack->presentStartupProblems();
    return QApplication::exec();
}
