/*
 * Hands both controllers m_env, which is declared first and so already built.
 */
#include "Onboarding/FirstRunWindows.h"

FirstRunWindows::FirstRunWindows(OnboardingEnvironment environment)
    : m_env(std::move(environment)), m_onboarding(m_env), m_permission(m_env)
{
}
