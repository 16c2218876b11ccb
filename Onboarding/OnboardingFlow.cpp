/*
 * Keeps the current onboarding step and decides what moves it. Buttons, the permission timer and
 * the capture-finished notification all change steps through go(), which stores the step, updates
 * the countdown hold and emits the change. The timer runs between appeared() and disappeared().
 * Environment members and hooks may be empty, and are checked before use.
 */
#include "Onboarding/OnboardingFlow.h"

#include "Capture/CaptureRequestInterface.h"
#include "Platform/DefaultsStore.h"
#include "Platform/NotificationCenter.h"
#include "QuickAccess/QuickAccessInterface.h"
#include "Settings/PreferenceKeys.h"

#include <QTimer>

namespace {

// A missing check counts as false: no access without hasScreenAccess, and no reduced motion
// without reduceMotion.
bool call(const std::function<bool()>& check) { return check && check(); }

void call(const std::function<void()>& action)
{
    if (action)
        action();
}

} // namespace

OnboardingFlow::OnboardingFlow(OnboardingEnvironment environment, Hooks hooks, QObject* parent)
    : QObject(parent), m_env(std::move(environment)), m_hooks(std::move(hooks)), m_hasPermission(call(m_env.hasScreenAccess)),
      m_timer(new QTimer(this))
{
    // Without a store the flow begins from raw value 0, the same value that finishing writes back.
    const qint64 stored = m_env.defaults ? m_env.defaults->integer(PreferenceKeys::onboardingStep) : 0;
    // Access is checked again here: it may have come while the stored step was read.
    m_step = startingOnboardingStep(stored, call(m_env.hasScreenAccess));
    // Only configured here; ticking starts in appeared().
    m_timer->setInterval(tickIntervalMs);
    connect(m_timer, &QTimer::timeout, this, &OnboardingFlow::permissionTick);
    Platform::NotificationCenter::shared().observe(Platform::Notifications::captureFinished, this,
                                                   [this](const QVariant&) { captureFinished(); });
}

OnboardingFlow::~OnboardingFlow() = default;

// Describes the buttons under a step. The permission step gets the default footer, as it moves on
// by the timer and not by a button.
OnboardingFlow::Footer OnboardingFlow::footer(OnboardingStep step)
{
    switch (step) {
    case OnboardingStep::permission:
        return {};
    case OnboardingStep::tryIt:
        return {.back = true, .skip = true, .testAgain = false, .primaryTitle = QStringLiteral("Take a Screenshot")};
    case OnboardingStep::placement:
        return {.back = true, .skip = false, .testAgain = true, .primaryTitle = QStringLiteral("Continue")};
    case OnboardingStep::autoClose:
        return {.back = true, .skip = false, .testAgain = false, .primaryTitle = QStringLiteral("Continue")};
    case OnboardingStep::menuBar:
        return {.back = true, .skip = false, .testAgain = false, .primaryTitle = QStringLiteral("Finish")};
    }
    return {};
}

void OnboardingFlow::go(OnboardingStep target)
{
    // Going to the current step does nothing: no write, no signal.
    if (target == m_step)
        return;
    // Set before the hold is synced and the signal sent, since syncCountdownHold() reads it and
    // listeners may too.
    m_step = target;
    if (m_env.defaults)
        m_env.defaults->set(PreferenceKeys::onboardingStep, rawValue(target));
    syncCountdownHold();
    // The second argument tells listeners whether to animate the change; it is true unless reduced
    // motion is on.
    emit stepChanged(target, !call(m_env.reduceMotion));
}

void OnboardingFlow::primaryAction()
{
    switch (m_step) {
    case OnboardingStep::permission:
        return;
    case OnboardingStep::tryIt:
        // The step stays: the capture's end moves it on.
        if (m_env.captures)
            m_env.captures->capture(CaptureMode::area);
        return;
    case OnboardingStep::placement:
        go(OnboardingStep::autoClose);
        return;
    case OnboardingStep::autoClose:
        go(OnboardingStep::menuBar);
        return;
    case OnboardingStep::menuBar:
        // Stored before finishing, so the next first run starts from the beginning.
        if (m_env.defaults)
            m_env.defaults->set(PreferenceKeys::onboardingStep, 0);
        // Kept as the last action, because the hook may close the window this flow serves.
        call(m_hooks.finish);
        return;
    }
}

void OnboardingFlow::back()
{
    // Relies on the steps' raw values being consecutive and in display order; a step inserted with
    // a gap would make this cast produce an invalid one.
    if (m_step != OnboardingStep::permission)
        go(static_cast<OnboardingStep>(rawValue(m_step) - 1));
}

void OnboardingFlow::skip()
{
    if (m_step == OnboardingStep::tryIt)
        go(OnboardingStep::placement);
}

void OnboardingFlow::testAgain()
{
    // The step doesn't change: the new capture ends in captureFinished(), which then just brings
    // the window back.
    if (m_step == OnboardingStep::placement && m_env.captures)
        m_env.captures->capture(CaptureMode::area);
}

// The hold is set for whichever step the flow resumed on, because go() hasn't run for it.
void OnboardingFlow::appeared()
{
    syncCountdownHold();
    m_timer->start();
}

void OnboardingFlow::disappeared()
{
    m_timer->stop();
    // Released whatever the step is, so previews aren't left frozen once the window is gone.
    holdCountdowns(false);
}

bool OnboardingFlow::isChecking() const { return m_timer->isActive(); }

void OnboardingFlow::permissionPageAppeared()
{
    // The page may appear several times, after going back for instance, but it asks at most once
    // per flow, and not at all if access is already known.
    if (m_didRequestPermission || m_hasPermission)
        return;
    m_didRequestPermission = true;
    call(m_env.requestScreenAccess);
}

void OnboardingFlow::openScreenAccessSettings()
{
    // Asks again on every click, regardless of the once-only flag above. The page then opens only
    // if there is a valid address and something to open it with.
    call(m_env.requestScreenAccess);
    if (m_env.screenAccessSettings && m_env.screenAccessSettings->isValid() && m_env.openUrl)
        m_env.openUrl(*m_env.screenAccessSettings);
}

void OnboardingFlow::permissionTick()
{
    const bool granted = call(m_env.hasScreenAccess);
    // Signals only changes, so listeners aren't called on every tick.
    if (granted != m_hasPermission) {
        m_hasPermission = granted;
        emit permissionChanged(granted);
    }
    // Happens once per flow, on the first tick that sees access, even if access was there from the
    // start. The flag is set before the calls and isn't reset if access is later lost.
    if (granted && !m_didEnableLaunchAtLogin) {
        m_didEnableLaunchAtLogin = true;
        call(m_env.enableLaunchAtLogin);
        call(m_env.reregisterHotkeys);
    }
    if (granted && m_step == OnboardingStep::permission)
        go(OnboardingStep::tryIt);
}

void OnboardingFlow::captureFinished()
{
    // Captures ending on the first or last step are ignored completely. On the try-it step the
    // flow advances; there and on the two steps after it the window is then asked to come forward,
    // as the capture may have left it behind.
    switch (m_step) {
    case OnboardingStep::permission:
    case OnboardingStep::menuBar:
        return;
    case OnboardingStep::tryIt:
        go(OnboardingStep::placement);
        break;
    case OnboardingStep::placement:
    case OnboardingStep::autoClose:
        break;
    }
    call(m_hooks.bringWindowForwardSoon);
}

void OnboardingFlow::syncCountdownHold()
{
    // Previews stay up while the user takes a test capture and looks at where it lands; moving to
    // another step lets them count down again.
    holdCountdowns(m_step == OnboardingStep::tryIt || m_step == OnboardingStep::placement);
}

// Uses the onboarding's own hold reason, the one the controller also releases when the window
// closes.
void OnboardingFlow::holdCountdowns(bool hold)
{
    if (m_env.quickAccess)
        m_env.quickAccess->holdCountdowns(QuickAccessInterface::CountdownHold::onboarding, hold);
}
