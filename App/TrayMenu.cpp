#include "App/TrayMenu.h"

#include "App/AppCommands.h"
#include "App/MenuBarContent.h"
#include "App/Services/GlobalHotkeyManager.h"
#include "DesignSystem/AppIcon.h"
#include "Platform/DefaultsStore.h"
#include "Platform/Log.h"
#include "Platform/Services.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QSystemTrayIcon>

TrayMenu::TrayMenu(GlobalHotkeyManager& hotkeys, QObject* parent)
    : QObject(parent), m_menu(std::make_unique<QMenu>()), m_icon(new QSystemTrayIcon(AppIcon::trayIcon(), this))
{
    m_menu->setTitle(QStringLiteral("Morvex"));
    m_icon->setToolTip(QStringLiteral("Morvex"));
    m_icon->setContextMenu(m_menu.get());
    // A plain click opens the same menu, as the right click does.
    connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger && !m_menu->isVisible())
            m_menu->popup(QCursor::pos());
    });
    connect(&hotkeys, &GlobalHotkeyManager::revisionChanged, this, &TrayMenu::rebuild);
    // The list of open editor windows is current whenever the menu opens.
    connect(m_menu.get(), &QMenu::aboutToShow, this, &TrayMenu::rebuild);
    rebuild();
}

TrayMenu::~TrayMenu() = default;

void TrayMenu::show()
{
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        static bool said = false;
        if (!said) {
            said = true;
            Platform::logFailure(QStringLiteral(
                "Morvex: no system tray is available; start Morvex again or use its hot keys to reach it"));
        }
    }
    // Qt puts the icon up as soon as a tray appears later.
    m_icon->show();
}

Qt::Edge TrayMenu::edge() const
{
    const QRect icon = m_icon->geometry();
    const QScreen* screen = icon.isValid() ? QGuiApplication::screenAt(icon.center()) : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return Qt::TopEdge;
    return edgeFor(icon, screen->geometry(), screen->availableGeometry());
}

Qt::Edge TrayMenu::edgeFor(const QRect& icon, const QRect& screen, const QRect& available)
{
    if (icon.isValid() && screen.contains(icon.center()))
        return icon.center().y() > screen.center().y() ? Qt::BottomEdge : Qt::TopEdge;
    // A panel at the bottom keeps room there; one at the top, there.
    const int below = screen.bottom() - available.bottom();
    const int above = available.top() - screen.top();
    return below > above ? Qt::BottomEdge : Qt::TopEdge;
}

void TrayMenu::rebuild()
{
    AppCommands::fill(*m_menu, MenuBarContent::entries(Platform::services().get<Platform::DefaultsStore>()), true);
}
