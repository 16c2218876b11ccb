#include "App/MenuBarContent.h"

#include "App/AppCommands.h"

QList<CommandEntry> MenuBarContent::entries(const Platform::DefaultsStore& defaults)
{
    QList<CommandEntry> entries = AppCommands::captureMenu(defaults);
    entries.append(CommandEntry::separator());
    entries.append(AppCommands::settingsItem());
    entries.append(CommandEntry::separator());
    entries.append(AppCommands::quitItem());
    return entries;
}
