#pragma once

#include "Onboarding/OnboardingStep.h"

#include <QWidget>

class OnboardingFlow;
class QPushButton;
class QVariantAnimation;

// The first run's footer: Back on the left; Skip, Test Again and the primary button on the
// right, as the step has them; the progress dots, one per step, centred; a faint material with
// a hairline along its top.
class OnboardingFooter : public QWidget {
    Q_OBJECT
public:
    explicit OnboardingFooter(OnboardingFlow& flow, QWidget* parent = nullptr);

    // Sets the buttons for the step (their titles read afresh) and moves the accent dot to
    // it, easing when `animated`.
    void showStep(OnboardingStep step, bool animated);

    QPushButton& backButton() const { return *m_back; }
    QPushButton& skipButton() const { return *m_skip; }
    QPushButton& testAgainButton() const { return *m_testAgain; }
    QPushButton& primaryButton() const { return *m_primary; }

    // The dots' colours as drawn now, in step order.
    QList<QColor> dotColors() const;

    static constexpr int dotSide = 7;
    static constexpr int dotSpacing = 6;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    OnboardingFlow& m_flow;
    QPushButton* m_back;
    QPushButton* m_skip;
    QPushButton* m_testAgain;
    QPushButton* m_primary;
    OnboardingStep m_dotFrom;
    OnboardingStep m_dotTo;
    double m_dotProgress = 1;
    QVariantAnimation* m_dotAnimation;
};
