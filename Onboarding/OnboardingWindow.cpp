/*
 * Puts the onboarding view in a fixed-size top-level window and reports its closing: closedByUser
 * first when the close came from the window system, then closing in either case.
 */
#include "Onboarding/OnboardingWindow.h"

#include "Onboarding/OnboardingText.h"
#include "Onboarding/OnboardingView.h"

#include <QCloseEvent>

// CustomizeWindowHint turns off the default window buttons, so only the title and close button
// named here are asked for.
OnboardingWindow::OnboardingWindow(OnboardingEnvironment environment, OnboardingFlow::Hooks hooks)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_view(new OnboardingView(std::move(environment), std::move(hooks), this))
{
    setObjectName(QStringLiteral("onboardingWindow"));
    setWindowTitle(title);
    setPalette(OnboardingText::darkPalette());
    setFixedSize(m_view->size());
}

void OnboardingWindow::closeEvent(QCloseEvent* event)
{
    // The window system's close (the frame's close button) is spontaneous; close() from code is not.
    if (event->spontaneous())
        emit closedByUser();
    event->accept();
    emit closing();
}
