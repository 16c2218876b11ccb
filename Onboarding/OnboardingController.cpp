/*
 * Runs the life of a single onboarding window. show() either raises the open window or builds one,
 * wires its hooks and signals, and takes the dock claim; the window's closing signal leads to
 * windowClosing(), which gives everything back. Finishing the flow records completion first and
 * then closes the window along that same path.
 */
#include "Onboarding/OnboardingController.h"

#include "Capture/DisplayHelpers.h"
#include "Onboarding/OnboardingWindow.h"
#include "Platform/DefaultsStore.h"
#include "QuickAccess/QuickAccessInterface.h"
#include "Settings/PreferenceKeys.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

OnboardingController::OnboardingController(const OnboardingEnvironment& environment, QObject* parent)
    : QObject(parent), m_env(environment)
{
    // Windows go before the application does.
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, [this] { m_window.reset(); });
}

// Defined here, where OnboardingWindow is a complete type; the header only declares it, and the
// unique_ptr needs the full type to delete it.
OnboardingController::~OnboardingController() = default;

void OnboardingController::show()
{
    if (m_window) {
        bringForward();
        return;
    }
    OnboardingFlow::Hooks hooks;
    // Turns null once the controller is destroyed, so a hook called late does nothing instead of
    // reaching a dead object.
    QPointer<OnboardingController> self(this);
    hooks.finish = [self] {
        if (self)
            self->finish();
    };
    hooks.bringWindowForwardSoon = [self] {
        if (!self)
            return;
        // Looks the window up when it runs: it may have closed, or another opened, meanwhile.
        QTimer::singleShot(bringForwardDelayMs, self, [self] {
            if (self && self->m_window)
                self->bringForward();
        });
    };
    m_window = std::make_unique<OnboardingWindow>(m_env, std::move(hooks));
    connect(m_window.get(), &OnboardingWindow::closedByUser, this, &OnboardingController::markComplete);
    connect(m_window.get(), &OnboardingWindow::closing, this, &OnboardingController::windowClosing);
    DisplayHelpers::centerOnActiveScreen(*m_window);
    // Taken only when a window is built, not when an open one is raised, so that it pairs with the
    // one release in windowClosing().
    if (m_env.acquireDockIcon)
        m_env.acquireDockIcon();
    bringForward();
}

// Without a defaults store nothing is recorded.
void OnboardingController::markComplete()
{
    if (m_env.defaults)
        m_env.defaults->set(PreferenceKeys::hasCompletedOnboarding, true);
}

void OnboardingController::finish()
{
    markComplete();
    if (m_window)
        m_window->close();
}

// Gives up ownership before the deferred deletion, so window() is null at once and a show() right
// after builds a new window. A repeated signal finds no window and returns, so the dock claim
// isn't released twice.
void OnboardingController::windowClosing()
{
    if (!m_window)
        return;
    // Closing happens inside the window's own event handling: let it finish first.
    m_window.release()->deleteLater();
    // Dropped here as well, so previews resume their countdowns whichever step the window closed
    // on.
    if (m_env.quickAccess)
        m_env.quickAccess->holdCountdowns(QuickAccessInterface::CountdownHold::onboarding, false);
    if (m_env.releaseDockIcon)
        m_env.releaseDockIcon();
}

void OnboardingController::bringForward()
{
    DisplayHelpers::bringToFront(*m_window);
}
