/*
 * Runs the life of one permission window at a time. show() builds the window with its view or
 * raises the one already open, and the close event calls back into windowClosing(), which lets go
 * of both. A set m_window means open; m_view is the window's child, so the two pointers are
 * cleared together.
 */
#include "Onboarding/PermissionWindowController.h"

#include "Capture/DisplayHelpers.h"
#include "Onboarding/OnboardingText.h"
#include "Onboarding/PermissionRequestView.h"

#include <QCloseEvent>
#include <QCoreApplication>

namespace {

// The window itself: says when it closes, whoever closes it.
class PermissionWindow : public QWidget {
public:
    explicit PermissionWindow(std::function<void()> closing)
        : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
          m_closing(std::move(closing))
    {
        setObjectName(QStringLiteral("permissionWindow"));
    }

protected:
    void closeEvent(QCloseEvent* event) override
    {
        event->accept();
        m_closing();
    }

private:
    std::function<void()> m_closing;
};

} // namespace

PermissionWindowController::PermissionWindowController(const OnboardingEnvironment& environment, QObject* parent)
    : QObject(parent), m_env(environment)
{
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, [this] {
            // Widgets must be gone before the application object is, whoever owns this controller.
            // The view goes with its parent window, so its pointer is cleared first.
            m_view = nullptr;
            m_window.reset();
        });
}

PermissionWindowController::~PermissionWindowController() = default;

void PermissionWindowController::show()
{
    if (m_window) {
        bringForward();
        return;
    }
    m_window = std::make_unique<PermissionWindow>([this] { windowClosing(); });
    m_window->setWindowTitle(title);
    m_window->setPalette(OnboardingText::darkPalette());
    m_view = new PermissionRequestView(m_env, m_window.get());
    // No layout joins the two: the window copies the view's size, which the view must have set by
    // the end of its constructor.
    m_window->setFixedSize(m_view->size());
    DisplayHelpers::centerOnActiveScreen(*m_window);
    if (m_env.acquireDockIcon)
        m_env.acquireDockIcon();
    bringForward();
}

void PermissionWindowController::windowClosing()
{
    // A second close event before the deferred deletion finds m_window empty, so one taskbar claim
    // is not released twice.
    if (!m_window)
        return;
    m_view = nullptr;
    // Closing happens inside the window's own event handling: let it finish first.
    m_window.release()->deleteLater();
    if (m_env.releaseDockIcon)
        m_env.releaseDockIcon();
}

void PermissionWindowController::bringForward()
{
    DisplayHelpers::bringToFront(*m_window);
}
