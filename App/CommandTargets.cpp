#include "App/CommandTargets.h"

#include "App/AppHomeWindowController.h"
#include "App/Services/HotkeyActionPerformer.h"
#include "Capture/CaptureEngine.h"

#include <QCoreApplication>

CommandTargets& CommandTargets::shared()
{
    static CommandTargets targets{
        .perform = &HotkeyActionPerformer::perform,
        .canCapture = [] { return CaptureEngine::shared().hasPermission(); },
        .showHome = [] { AppHomeWindowController::shared().show(); },
        .checkForUpdates = {},
        .quit = [] { QCoreApplication::quit(); },
    };
    return targets;
}
