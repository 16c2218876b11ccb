#pragma once

#include "Onboarding/OnboardingEnvironment.h"
#include "Onboarding/OnboardingStep.h"

#include <QObject>

class QTimer;

// The state and navigation of one first-run window: the step shown (restored from and stored
// under "onboardingStep"), screen access as last checked (every 1.5 s while shown), the test
// captures and the move on when one finishes, the countdown hold on the try-it and placement
// steps, and the login item and hot keys set up once access is seen. Main thread only.
class OnboardingFlow : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        // The user pressed Finish on the last step.
        std::function<void()> finish;
        // A test capture finished: bring the window forward a moment later.
        std::function<void()> bringWindowForwardSoon;
    };

    OnboardingFlow(OnboardingEnvironment environment, Hooks hooks, QObject* parent = nullptr);
    ~OnboardingFlow() override;

    OnboardingStep step() const { return m_step; }
    bool hasPermission() const { return m_hasPermission; }
    bool didRequestPermission() const { return m_didRequestPermission; }
    bool didEnableLaunchAtLogin() const { return m_didEnableLaunchAtLogin; }
    const OnboardingEnvironment& environment() const { return m_env; }

    // The footer's buttons on a step; an empty primary title means no primary button.
    struct Footer {
        bool back = false;
        bool skip = false;
        bool testAgain = false;
        QString primaryTitle;
        bool operator==(const Footer&) const = default;
    };
    static Footer footer(OnboardingStep step);

    // Every step change goes through here: animated unless reduce motion is on.
    void go(OnboardingStep target);
    void primaryAction();
    void back();
    void skip();
    void testAgain();

    // The view came on screen or went away: the hold follows, the access checks run meanwhile.
    void appeared();
    void disappeared();
    // The permission step's page came on screen: asks for access once per window.
    void permissionPageAppeared();
    // The permission page's button: asks for access and opens the desktop's page for it.
    void openScreenAccessSettings();

    // One access check, as the timer runs it.
    void permissionTick();
    // A capture finished somewhere ("com.morvex.captureFinished").
    void captureFinished();
    void syncCountdownHold();

    static constexpr int tickIntervalMs = 1500;
    bool isChecking() const;

signals:
    void stepChanged(OnboardingStep step, bool animated);
    void permissionChanged(bool granted);

private:
    void holdCountdowns(bool hold);

    OnboardingEnvironment m_env;
    Hooks m_hooks;
    OnboardingStep m_step;
    bool m_hasPermission;
    bool m_didRequestPermission = false;
    bool m_didEnableLaunchAtLogin = false;
    QTimer* m_timer;
};
