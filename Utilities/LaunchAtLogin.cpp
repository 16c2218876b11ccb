#include "Utilities/LaunchAtLogin.h"

#include "Platform/Log.h"
#include "Platform/LoginItemService.h"
#include "Platform/NotificationCenter.h"
#include "Platform/Services.h"

bool LaunchAtLogin::isEnabled()
{
    return Platform::services().get<Platform::LoginItemService>().status() == Platform::LoginItemService::Status::enabled;
}

void LaunchAtLogin::set(bool enabled)
{
    auto& service = Platform::services().get<Platform::LoginItemService>();
    if (isEnabled() == enabled)
        return;
    const std::optional<QString> error = enabled ? service.registerItem() : service.unregisterItem();
    if (error)
        Platform::logFailure(QStringLiteral("Morvex: launch-at-login change failed: ") + *error);
    Platform::NotificationCenter::shared().post(Platform::Notifications::loginItemChanged);
}
