#pragma once

#include "Onboarding/OnboardingFlow.h"

#include <QPointer>
#include <QWidget>

class OnboardingFooter;
class OnboardingPageFade;
class QPushButton;
class QVariantAnimation;

// The first-run window's content, 1080 × 640: the dark backdrop with its corner brackets, the
// page of the current step above the footer, pages fading into each other as the step changes
// (at once under reduce motion). The fade is drawn from pictures of the two pages: an opacity
// effect on a page would lie over the glows and shadows its own controls carry, and Qt cannot
// paint one effect inside another. Return presses the step's default button.
class OnboardingView : public QWidget {
    Q_OBJECT
public:
    OnboardingView(OnboardingEnvironment environment, OnboardingFlow::Hooks hooks, QWidget* parent = nullptr);
    ~OnboardingView() override;

    OnboardingFlow& flow() const { return *m_flow; }
    OnboardingFooter& footer() const { return *m_footer; }
    // The page of the current step.
    QWidget* page() const { return m_page; }
    // What Return presses now: the permission page's own button while it shows, else the
    // footer's primary button; none when neither is there.
    QPushButton* defaultButton() const;
    bool isFading() const;

    static constexpr int contentWidth = 1080;
    static constexpr int contentHeight = 640;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void showStep(OnboardingStep step, bool animated);
    QWidget* makePage(OnboardingStep step);
    void layOut();

    OnboardingFlow* m_flow;
    QWidget* m_backdrop;
    QWidget* m_brackets;
    QWidget* m_content;
    OnboardingFooter* m_footer;
    QPointer<QWidget> m_page;
    OnboardingPageFade* m_cover;
    QVariantAnimation* m_fade;
};
