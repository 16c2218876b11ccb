/*
 * Fills the environment with callbacks onto the application's shared services. The defaults store
 * is looked up at once and kept as a pointer, while the callbacks reach their services when they
 * are called. Members not assigned here keep their empty defaults, so code using them has to check
 * first.
 */
#include "Onboarding/OnboardingEnvironment.h"

#include "App/Services/GlobalHotkeyManager.h"
#include "Capture/CaptureEngine.h"
#include "DesignSystem/ReduceMotion.h"
#include "Platform/DefaultsStore.h"
#include "Platform/Services.h"
#include "Platform/Workspace.h"
#include "Utilities/DockIcon.h"
#include "Utilities/LaunchAtLogin.h"

OnboardingEnvironment OnboardingEnvironment::standard()
{
    OnboardingEnvironment env;
    env.defaults = &Platform::services().get<Platform::DefaultsStore>();
    env.hasScreenAccess = [] { return CaptureEngine::shared().hasPermission(); };
    env.screenAccessProblem = [] { return CaptureEngine::shared().accessProblem(); };
    // X11 has no access to ask for: the query alone is left, its outcome dropped with the future.
    env.requestScreenAccess = [] { (void)CaptureEngine::shared().shareableContent(); };
    env.openUrl = [](const QUrl& url) { return Platform::services().get<Platform::Workspace>().openUrl(url); };
    env.enableLaunchAtLogin = [] { LaunchAtLogin::enableUnlessChosen(); };
    // Existing registrations are dropped first, so registerAll() starts from none.
    env.reregisterHotkeys = [] {
        GlobalHotkeyManager::shared().unregisterAll();
        GlobalHotkeyManager::shared().registerAll();
    };
    env.reduceMotion = [] { return ReduceMotion::enabled(); };
    // Acquire and release are a pair; a caller that takes the claim has to give it back.
    env.acquireDockIcon = [] { DockIcon::acquire(); };
    env.releaseDockIcon = [] { DockIcon::release(); };
    return env;
}
