#pragma once

#include "Onboarding/OnboardingEnvironment.h"

#include <QObject>

#include <memory>

class PermissionRequestView;
class QWidget;

// Owns the permission window ("Allow Screen Capture", 420 × 380, the window manager's frame,
// fixed size): builds it on demand with a fresh view, brings it forward when asked again, holds
// one taskbar claim while it is open and drops the window when it closes. Main thread only.
class PermissionWindowController : public QObject {
    Q_OBJECT
public:
    // `environment` is read at every show(); it must outlive the controller.
    explicit PermissionWindowController(const OnboardingEnvironment& environment, QObject* parent = nullptr);
    ~PermissionWindowController() override;

    void show();
    QWidget* window() const { return m_window.get(); }
    PermissionRequestView* view() const { return m_view; }

    static inline const QString title = QStringLiteral("Allow Screen Capture");

private:
    void windowClosing();
    void bringForward();

    const OnboardingEnvironment& m_env;
    std::unique_ptr<QWidget> m_window;
    PermissionRequestView* m_view = nullptr;
};
