/*
 * Shows no window for either request and only logs it, so callers get no answer from the user
 * through it.
 */
#pragma once

#include "App/StandIns/StandInLog.h"
#include "Onboarding/FirstRunWindowsInterface.h"

// Until the first-run and permission windows exist.
class FirstRunWindowsStandIn : public FirstRunWindowsInterface {
public:
    void showOnboarding() override { logStandInOnce(QStringLiteral("the first-run window")); }
    void showPermissionWindow() override { logStandInOnce(QStringLiteral("the permission window")); }
};
