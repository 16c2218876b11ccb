/*
 * Builds the real surroundings for the toasts: a timer scheduler, plus hooks that read the screen
 * list and the reduce-motion setting afresh on each call.
 */
#include "QuickAccess/Toasts/ToastEnvironment.h"

#include "DesignSystem/ReduceMotion.h"
#include "QuickAccess/Toasts/ToastTimerScheduler.h"

#include "Platform/Services.h"
#include "Platform/Workspace.h"


ToastEnvironment ToastEnvironment::system()
{
    ToastEnvironment env;
    env.scheduler = std::make_shared<ToastTimerScheduler>();
    env.screens = [] { return ToastScreen::current(); };
    env.reduceMotion = [] { return ReduceMotion::enabled(); };
    env.revealFile = [](const QString& path) {
        // Looked up per call; without a registered workspace nothing happens.
        if (const auto workspace = Platform::services().find<Platform::Workspace>())
            workspace->revealInFileManager(path);
    };
    return env;
}
