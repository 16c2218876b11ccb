/*
 * Reads and changes the login item through the platform's service and keeps a separate stored flag
 * saying that a choice was made. The service is asked for the state each time; the flag only tells
 * enableUnlessChosen() whether to act.
 */
#include "Utilities/LaunchAtLogin.h"

#include "Platform/DefaultsStore.h"
#include "Platform/Log.h"
#include "Platform/LoginItemService.h"
#include "Platform/NotificationCenter.h"
#include "Platform/Services.h"
#include "Settings/PreferenceKeys.h"

bool LaunchAtLogin::isEnabled()
{
    return Platform::services().get<Platform::LoginItemService>().status() == Platform::LoginItemService::Status::enabled;
}

void LaunchAtLogin::set(bool enabled)
{
    auto& service = Platform::services().get<Platform::LoginItemService>();
    // Recorded before the early return, so choosing the state that already holds counts as a
    // choice too.
    Platform::services().get<Platform::DefaultsStore>().set(PreferenceKeys::launchAtLoginChosen, true);
    if (isEnabled() == enabled)
        return;
    const std::optional<QString> error = enabled ? service.registerItem() : service.unregisterItem();
    if (error)
        Platform::logFailure(QStringLiteral("Morvex: launch-at-login change failed: ") + *error);
    Platform::NotificationCenter::shared().post(Platform::Notifications::loginItemChanged);
}

bool LaunchAtLogin::hasBeenChosen()
{
    return Platform::services().get<Platform::DefaultsStore>().boolValue(PreferenceKeys::launchAtLoginChosen);
}

void LaunchAtLogin::enableUnlessChosen()
{
    if (!hasBeenChosen())
        set(true);
}
