#pragma once

#include "Onboarding/OnboardingFlow.h"

#include <QWidget>

class OnboardingView;

// The first-run window: "Welcome to Morvex", 1080 × 640, the window manager's frame, neither
// resizable nor minimisable, drawing dark. Tells a close by the user (its close button) from a
// close by code.
class OnboardingWindow : public QWidget {
    Q_OBJECT
public:
    OnboardingWindow(OnboardingEnvironment environment, OnboardingFlow::Hooks hooks);

    OnboardingView& view() const { return *m_view; }

    static inline const QString title = QStringLiteral("Welcome to Morvex");

signals:
    // The user closed the window; comes before closing().
    void closedByUser();
    // The window is closing, whoever closed it.
    void closing();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    OnboardingView* m_view;
};
