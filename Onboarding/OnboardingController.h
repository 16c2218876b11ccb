#pragma once

#include "Onboarding/OnboardingEnvironment.h"

#include <QObject>

#include <memory>

class OnboardingWindow;

// Owns the first-run window: builds it on first demand, brings it forward when asked again,
// marks onboarding complete when the user closes it or finishes the flow (a close by code does
// not), and whenever it closes lets go of the countdown hold and its taskbar claim. The next
// show() after a close builds a fresh window. Main thread only.
class OnboardingController : public QObject {
    Q_OBJECT
public:
    // `environment` is read at every show(); it must outlive the controller.
    explicit OnboardingController(const OnboardingEnvironment& environment, QObject* parent = nullptr);
    ~OnboardingController() override;

    void show();
    // The window while it is open.
    OnboardingWindow* window() const { return m_window.get(); }

    // After a test capture the window comes forward this much later (if it is still open then).
    static constexpr int bringForwardDelayMs = 400;

private:
    void finish();
    void markComplete();
    void windowClosing();
    void bringForward();

    const OnboardingEnvironment& m_env;
    std::unique_ptr<OnboardingWindow> m_window;
};
