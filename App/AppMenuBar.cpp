/*
 * Fills the application and Help menus once, and the Capture menu now and again on each
 * revisionChanged, so that its chords and enabled state follow the hotkey manager.
 */
#include "App/AppMenuBar.h"

#include "App/AppCommands.h"
#include "App/Services/GlobalHotkeyManager.h"
#include "Platform/DefaultsStore.h"
#include "Platform/Services.h"

AppMenuBar::AppMenuBar(GlobalHotkeyManager& hotkeys, QWidget* parent)
    : QMenuBar(parent),
      m_application(addMenu(QStringLiteral("Morvex"))),
      m_capture(addMenu(QStringLiteral("Capture"))),
      m_help(addMenu(QStringLiteral("Help")))
{
    AppCommands::fill(*m_application, AppCommands::applicationMenu(), false);
    AppCommands::fill(*m_help, AppCommands::helpMenu(), false);
    rebuildCaptureMenu();
    connect(&hotkeys, &GlobalHotkeyManager::revisionChanged, this, &AppMenuBar::rebuildCaptureMenu);
}

// Refills the same QMenu: the menu pointer stays valid, but its earlier QActions are deleted.
void AppMenuBar::rebuildCaptureMenu()
{
    AppCommands::fill(*m_capture, AppCommands::captureMenu(Platform::services().get<Platform::DefaultsStore>()), false);
}
