/*
 * Assembles the tray menu as one flat list in a fixed order, with separators between its groups.
 */
#include "App/MenuBarContent.h"

#include "App/AppCommands.h"
#include "App/CommandTargets.h"

QList<CommandEntry> MenuBarContent::entries(const Platform::DefaultsStore& defaults)
{
    QList<CommandEntry> entries;
    if (const auto& windows = CommandTargets::shared().openWindows) {
        entries = windows();
        // With no open windows the separator is left out, as it would be the first entry.
        if (!entries.isEmpty())
            entries.append(CommandEntry::separator());
    }
    entries.append(AppCommands::captureMenu(defaults));
    entries.append(CommandEntry::separator());
    entries.append(AppCommands::settingsItem());
    entries.append(CommandEntry::separator());
    entries.append(AppCommands::quitItem());
    return entries;
}
