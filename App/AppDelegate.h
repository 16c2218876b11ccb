#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>

namespace Platform {
class DefaultsStore;
}

// Brings the long-lived services up in a fixed order, decides the first window, holds image
// files handed over before start-up is through, and answers reopen and quit requests. Every
// service is reached through a step, so the order can be checked without the services.
// Main thread only.
class AppDelegate : public QObject {
    Q_OBJECT
public:
    struct BuildInfo {
        QString build;        // empty when the build carries none
        QString shortVersion; // empty when the build carries none
    };

    // What start-up, quit and reopen call, in the order start-up calls them. Unset steps are
    // skipped (a neighbour not built yet).
    struct Steps {
        std::function<void()> registerDefaults;
        std::function<void()> ensureDefaultSaveDirectory;
        std::function<void()> enterTrayOnlyState;
        std::function<bool()> wasLaunchedAtLogin;
        std::function<void()> createCaptureCoordinator;
        std::function<void()> createHistoryStore;
        std::function<void()> startUpdates;
        std::function<void()> watchTerminationSignal;
        std::function<void()> registerHotkeys;
        std::function<void()> startMaintainingSystemChords;
        std::function<void()> prewarmTextRecognition;
        std::function<void()> prewarmQRDetection;
        std::function<void()> prewarmCaptureEffects;
        std::function<void()> prewarmToasts;
        std::function<void()> prewarmSelectionOverlay;
        // Runs work once start-up is over and Morvex is idle; unset: idleDelayMs after start-up,
        // on the event loop.
        std::function<void(std::function<void()> work)> whenIdle;
        std::function<BuildInfo()> readBuild;
        std::function<bool()> hasScreenAccess;
        std::function<void()> showOnboarding;
        std::function<void()> showPermissionWindow;
        std::function<void()> showHome;
        std::function<void(const QString& version)> presentUpdatedNotice;
        std::function<void(const QList<QUrl>& files)> openFiles;

        // Quit and reopen.
        std::function<bool()> isInstallingUpdate;
        std::function<void()> exitApplication;
        std::function<void()> giveBackSystemChords;
        // Morvex's top-level windows in the application's order.
        std::function<QList<QWidget*>()> windows;
    };

    // Where a request to quit came from.
    enum class QuitRequest {
        internal,     // the tray's Quit, the termination signal, a relaunch
        logOut,       // the session ends (a quit with a reason)
        externalQuit, // another process asks without a reason
    };
    enum class TerminateReply { now, cancel };

    AppDelegate(Steps steps, Platform::DefaultsStore& defaults, bool isTestRunner, QObject* parent = nullptr);

    void applicationDidFinishLaunching();
    // Keeps the file URLs; held until start-up is through, opened at once afterwards.
    void openURLs(const QList<QUrl>& urls);
    // Morvex was started again while running. The answer only matters to tests.
    bool applicationShouldHandleReopen();
    TerminateReply applicationShouldTerminate(QuitRequest request);
    // Asks, and ends the event loop when the answer is now.
    void requestTermination(QuitRequest request);
    void applicationWillTerminate();

    bool didFinishLaunching() const { return m_didFinishLaunching; }
    const QList<QUrl>& pendingFileOpens() const { return m_pendingFileOpens; }
    void setRelaunching(bool relaunching) { m_isRelaunching = relaunching; }
    bool isRelaunching() const { return m_isRelaunching; }

    // The window rules look only at these: editor windows and every window that is not a
    // floating panel; quit and reopen further want a title bar.
    static bool isOrdinaryWindow(const QWidget& window);
    static bool hasTitleBar(const QWidget& window);

    static inline const QString toolTipDelayKey = QStringLiteral("NSInitialToolTipDelay");
    static constexpr int toolTipDelayMs = 1000;
    // The warm-ups wait this long after start-up: a first hot key pressed at once needs none.
    static constexpr int idleDelayMs = 1000;

private:
    bool runBuildCheck(QString* shortVersion);
    void showFirstWindow(bool launchedAtLogin, bool buildChanged, const QString& shortVersion);
    QList<QWidget*> ordinaryTitledWindows() const;
    static void call(const std::function<void()>& step);

    Steps m_steps;
    Platform::DefaultsStore& m_defaults;
    const bool m_isTestRunner;
    bool m_isRelaunching = false;
    bool m_didFinishLaunching = false;
    QList<QUrl> m_pendingFileOpens;
};
