#pragma once

#include "Onboarding/FirstRunWindowsInterface.h"
#include "Onboarding/OnboardingController.h"
#include "Onboarding/OnboardingEnvironment.h"
#include "Onboarding/PermissionWindowController.h"

// The first-run window and the permission window behind the one interface start-up and the
// capture coordinator ask them through. The environment may be completed after construction
// (the composition root sets what lies above); each window reads it when it is built.
class FirstRunWindows : public FirstRunWindowsInterface {
public:
    explicit FirstRunWindows(OnboardingEnvironment environment = OnboardingEnvironment::standard());

    void showOnboarding() override { m_onboarding.show(); }
    void showPermissionWindow() override { m_permission.show(); }

    OnboardingEnvironment& environment() { return m_env; }
    OnboardingController& onboarding() { return m_onboarding; }
    PermissionWindowController& permission() { return m_permission; }

private:
    OnboardingEnvironment m_env;
    OnboardingController m_onboarding;
    PermissionWindowController m_permission;
};
