#include "App/CommandTargets.h"

#include "App/AppHomeWindowController.h"
#include "App/HotkeyActionPerformer.h"

#include <QCoreApplication>

CommandTargets& CommandTargets::shared()
{
    static CommandTargets targets{
        .perform = &HotkeyActionPerformer::perform,
        // Capture access on X11 is the reachable X server the program runs on.
        .canCapture = [] { return true; },
        .showHome = [] { AppHomeWindowController::shared().show(); },
        .checkForUpdates = {},
        .quit = [] { QCoreApplication::quit(); },
    };
    return targets;
}
