#pragma once

#include <QWidget>

class OnboardingFlow;
class QLabel;
class QPushButton;
class StatusChip;

// The first step: why Morvex needs screen access, the drawn settings pane where it is granted,
// a button to that pane where the desktop has one, and a chip saying whether access is there.
// It asks for access once by itself when it first shows without it; the flow's access checks
// move on.
class PermissionStepPage : public QWidget {
    Q_OBJECT
public:
    explicit PermissionStepPage(OnboardingFlow& flow, QWidget* parent = nullptr);

    // Shown while access is missing, where the desktop has a page to open; else null.
    QPushButton* actionButton() const;
    const StatusChip& statusChip() const { return *m_chip; }
    // Kept in its place, clear, once access is granted or where it can never be.
    const QLabel& hint() const { return *m_hint; }
    bool isHintVisible() const { return m_hintVisible; }

    static constexpr int buttonSlotHeight = 42;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showAccess(bool granted);

    OnboardingFlow& m_flow;
    QPushButton* m_button = nullptr;
    QLabel* m_hint;
    StatusChip* m_chip;
    bool m_hintVisible = true;
    bool m_cannotBeGranted = false; // the display's pixels cannot be read: the hint is never due
};
