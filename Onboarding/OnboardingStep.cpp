/*
 * Turns stored integers into steps: one function refuses values out of range, the other corrects
 * them.
 */
#include "Onboarding/OnboardingStep.h"

#include <algorithm>

std::optional<OnboardingStep> onboardingStepFromRaw(qint64 raw)
{
    if (raw < 0 || raw > 4)
        return std::nullopt;
    return static_cast<OnboardingStep>(raw);
}

OnboardingStep startingOnboardingStep(qint64 stored, bool hasScreenAccess)
{
    if (!hasScreenAccess)
        return OnboardingStep::permission;
    // Stored 0 opens on step 1, 3 stays 3, and 9 becomes 4.
    return static_cast<OnboardingStep>(std::clamp<qint64>(stored, 1, 4));
}
