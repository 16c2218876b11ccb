#pragma once

#include "Onboarding/OnboardingEnvironment.h"

#include <QPointer>
#include <QWidget>

class GlowingGlyph;
class QLabel;
class QPushButton;
class QTimer;
class QVariantAnimation;
class Relauncher;

// The permission window's content, 420 × 380 on the dark backdrop: asks for screen access,
// checks for it every 0.8 s while shown (both ways: access taken away brings the ask back) and,
// once it is there, offers to quit and reopen Morvex. A relaunch that cannot start says why,
// and the quit it would have made is called off.
class PermissionRequestView : public QWidget {
    Q_OBJECT
public:
    explicit PermissionRequestView(const OnboardingEnvironment& environment, QWidget* parent = nullptr);
    ~PermissionRequestView() override;

    bool isGranted() const { return m_granted; }
    // The step's button; null on the ask step where the desktop has no page to open.
    QPushButton* actionButton() const { return m_button; }
    const GlowingGlyph& statusSymbol() const { return *m_symbol; }
    // The texts shown now, top to bottom, the button's title and the failure line included.
    QStringList texts() const;
    // Why the last relaunch did not happen; empty when none failed.
    QString relaunchFailure() const { return m_failure; }
    bool isPolling() const;

    // One access check, as the timer runs it.
    void tick();
    void relaunch();

    static constexpr int pollIntervalMs = 800;
    static constexpr int viewWidth = 420;
    static constexpr int viewHeight = 380;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildStep(bool animated);
    void openSettings();
    // What the view shows of a failed start.
    void relaunchFailed(const QString& reason);

    const OnboardingEnvironment& m_env;
    bool m_granted;
    QString m_failure;
    QWidget* m_backdrop;
    GlowingGlyph* m_symbol;
    QWidget* m_stepHolder;
    QPointer<QWidget> m_step;
    QPushButton* m_button = nullptr;
    QLabel* m_failureLine = nullptr;
    QTimer* m_poll;
    QVariantAnimation* m_fade;
    // Held by the application, not the view: a start still being checked when the window closes
    // goes on until it has reported.
    Relauncher* m_relauncher;
};
