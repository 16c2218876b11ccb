/*
 * Keeps at most one home window and manages its life from show() to its closing signal. show()
 * either raises the existing window or builds one around a fresh page, places it and takes the
 * Dock-icon claim. windowClosing() notes the position, hands the window over for deletion and
 * gives the claim back, after which show() can build the next one. The update notice goes through
 * show() first, so it has a window to belong to.
 */
#include "App/AppHomeWindowController.h"

#include "App/AppHomeWindow.h"
#include "App/TitlebarBrand.h"
#include "Capture/DisplayHelpers.h"
#include "DesignSystem/QuestionBox.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QBoxLayout>
#include <QLayout>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>

namespace {

// Uses the screen under the pointer, else the primary one; with no screen the window stays where
// it is. For an available area of 1920 x 1040 at the origin the centre is (959, 519), so a 1080 x
// 700 window moves to (419, 169).
void centreOnActiveScreen(QWidget& window)
{
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QSize size = window.size();
    window.move(area.center() - QPoint(size.width() / 2, size.height() / 2));
}

} // namespace

AppHomeWindowController::AppHomeWindowController(QObject* parent) : QObject(parent)
{
    // Windows go before the application does.
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, [this] { m_window.reset(); });
}

// Defined here because the unique_ptr needs the complete AppHomeWindow to delete it, and the
// header only declares that class.
AppHomeWindowController::~AppHomeWindowController() = default;

AppHomeWindowController& AppHomeWindowController::shared()
{
    // The QPointer turns null when the application deletes the instance, so a later call makes a
    // new one instead of returning a dangling reference.
    static QPointer<AppHomeWindowController> instance;
    if (!instance)
        instance = new AppHomeWindowController(QCoreApplication::instance()); // owned by the application
    return *instance;
}

void AppHomeWindowController::setDockIconClaim(std::function<void()> acquire, std::function<void()> release)
{
    m_acquireDockIcon = std::move(acquire);
    m_releaseDockIcon = std::move(release);
}

void AppHomeWindowController::show()
{
    if (m_window) {
        bringForward();
        return;
    }
    QWidget* page = m_pageFactory ? m_pageFactory() : nullptr;
    if (!page)
        page = new QWidget; // taken over by the window below
    page->setObjectName(QStringLiteral("homePage"));
    m_window = std::make_unique<AppHomeWindow>(page);
    // The check matters once windowClosing() has released the window: it still exists until its
    // deferred deletion, and its moves must no longer be recorded.
    connect(m_window.get(), &AppHomeWindow::moved, this, [this] {
        if (m_window)
            m_lastFrame = m_window->geometry();
    });
    connect(m_window.get(), &AppHomeWindow::closing, this, &AppHomeWindowController::windowClosing);
    addBrandAccessory(*m_window);

    // The layout is settled before placement, because centring reads the window's size and would
    // be off with a provisional one.
    m_window->layout()->activate();
    m_window->adjustSize();
    if (m_lastFrame)
        m_window->setGeometry(*m_lastFrame);
    else
        centreOnActiveScreen(*m_window);

    // Reached only for a new window, as the early return above skips it; this pairs each claim
    // with one release in windowClosing().
    if (m_acquireDockIcon)
        m_acquireDockIcon();
    bringForward();
}

void AppHomeWindowController::presentUpdatedNotice(const QString& version)
{
    show();
    if (!m_window)
        return;
    auto* notice = new QMessageBox(m_window.get()); // owned by the window, gone when closed
    notice->setObjectName(QStringLiteral("updatedNotice"));
    notice->setAttribute(Qt::WA_DeleteOnClose);
    notice->setIcon(QMessageBox::Information);
    notice->setText(QStringLiteral("Morvex has been updated"));
    notice->setInformativeText(QStringLiteral("You're now running version ") + version + QLatin1Char('.'));
    notice->setStandardButtons(QMessageBox::Ok);
    notice->setWindowModality(Qt::WindowModal);
    QuestionBox::fit(*notice);
    // open() returns at once and runs no nested event loop, so the caller goes on while the notice
    // is showing.
    notice->open();
}

void AppHomeWindowController::addBrandAccessory(AppHomeWindow& window)
{
    QWidget& strip = window.titleStrip();
    if (strip.findChild<QWidget*>(brandIdentifier, Qt::FindDirectChildrenOnly))
        return;
    auto* brand = new TitlebarBrand(&strip);
    brand->setObjectName(brandIdentifier);
    brand->adjustSize();
    // Index 0 puts the brand ahead of the strip's stretch, which keeps it at the left edge.
    if (auto* row = qobject_cast<QBoxLayout*>(strip.layout()))
        row->insertWidget(0, brand, 0, Qt::AlignVCenter);
}

void AppHomeWindowController::bringForward()
{
    DisplayHelpers::bringToFront(*m_window);
}

void AppHomeWindowController::windowClosing()
{
    // A further closing signal before the deferred deletion finds no window and stops here, so the
    // claim is not given back twice.
    if (!m_window)
        return;
    m_lastFrame = m_window->geometry();
    // Closing happens inside the window's own event handling: let it finish first.
    m_window.release()->deleteLater();
    if (m_releaseDockIcon)
        m_releaseDockIcon();
}
