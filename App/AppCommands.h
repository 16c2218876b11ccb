#pragma once

#include "App/CommandEntry.h"

#include <QList>

class QMenu;

namespace Platform {
class DefaultsStore;
}

// The commands of the main menu: the application menu, the Capture menu under the user's
// chords and the Help menu. Each list is built afresh from the stored chords and the access
// state; the items run through CommandTargets::shared().
class AppCommands {
public:
    AppCommands() = delete;

    static QList<CommandEntry> applicationMenu();
    // Three groups; all eight items are disabled without capture access.
    static QList<CommandEntry> captureMenu(const Platform::DefaultsStore& defaults);
    static QList<CommandEntry> helpMenu();

    static CommandEntry settingsItem();
    static CommandEntry quitItem();

    // Replaces the menu's items; images (from the symbol names) only when asked for.
    static void fill(QMenu& menu, const QList<CommandEntry>& entries, bool withImages);
};
