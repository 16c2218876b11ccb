#include "App/AppHomeWindowController.h"
#include "App/AppIcon.h"
#include "App/CaptureStack.h"
#include "App/GlobalHotkeyManager.h"
#include "App/SystemShortcutManager.h"
#include "App/TerminationWatcher.h"
#include "App/TrayMenu.h"
#include "Capture/CaptureEngine.h"
#include "Capture/CaptureTrace.h"

#include "Platform/DefaultsStore.h"
#include "Platform/Linux/LinuxServices.h"
#include "Platform/Services.h"
#include "Settings/Preferences.h"
#include "Utilities/BundleInfo.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        std::fputs("Morvex needs an X display: DISPLAY is not set.\n", stderr);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("xcb") : qgetenv("QT_QPA_PLATFORM"));

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Morvex"));
    QApplication::setOrganizationName(QStringLiteral("Morvex"));
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setApplicationVersion(BundleInfo::shortVersion().value_or(QString()));
    QApplication::setWindowIcon(AppIcon::applicationIcon());

    Platform::Linux::installLinuxServices();
    Preferences::registerDefaults(Platform::services().get<Platform::DefaultsStore>());

    CaptureStack captureStack;

    GlobalHotkeyManager::shared().setPressObserver([] { CaptureTrace::begin(); });
    SystemShortcutManager::shared().setScreenAccessCheck([] { return CaptureEngine::shared().hasPermission(); });
    GlobalHotkeyManager::shared().registerAll();
    SystemShortcutManager::shared().startMaintaining();

    TrayMenu tray(GlobalHotkeyManager::shared());
    tray.show();
    // The first window of an ordinary start; the test runner's starts open none.
    if (qEnvironmentVariableIsEmpty("MORVEX_TEST_MODE"))
        AppHomeWindowController::shared().show();
    // Whatever ends the run, the desktop gets its screenshot shortcuts back.
    QObject::connect(&app, &QCoreApplication::aboutToQuit, [] {
        GlobalHotkeyManager::shared().unregisterAll();
        SystemShortcutManager::shared().reconcile({});
    });

    TerminationWatcher termination;
    QObject::connect(&termination, &TerminationWatcher::terminationRequested, &app, [] { QApplication::quit(); });

    return QApplication::exec();
}
