#pragma once

#include <QtGlobal>

#include <array>
#include <optional>

// The five first-run steps in their order; stored under "onboardingStep" by these integers.
enum class OnboardingStep { permission = 0, tryIt = 1, placement = 2, autoClose = 3, menuBar = 4 };

inline constexpr std::array<OnboardingStep, 5> allOnboardingSteps{
    OnboardingStep::permission, OnboardingStep::tryIt, OnboardingStep::placement, OnboardingStep::autoClose,
    OnboardingStep::menuBar};

constexpr int rawValue(OnboardingStep step) { return static_cast<int>(step); }

// Nothing outside 0 to 4.
std::optional<OnboardingStep> onboardingStepFromRaw(qint64 raw);

// Where a new first run opens: without screen access always on the permission step; with it on
// the stored step, clamped to the steps after the permission step.
OnboardingStep startingOnboardingStep(qint64 stored, bool hasScreenAccess);
