#include "App/TrayMenu.h"

#include "App/AppCommands.h"
#include "App/MenuBarContent.h"
#include "App/Services/GlobalHotkeyManager.h"
#include "DesignSystem/AppIcon.h"
#include "Platform/DefaultsStore.h"
#include "Platform/Log.h"
#include "Platform/Services.h"

#include <QCursor>
#include <QMenu>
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

void TrayMenu::rebuild()
{
    AppCommands::fill(*m_menu, MenuBarContent::entries(Platform::services().get<Platform::DefaultsStore>()), true);
}
