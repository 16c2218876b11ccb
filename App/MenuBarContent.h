#pragma once

#include "App/CommandEntry.h"

#include <QList>

namespace Platform {
class DefaultsStore;
}

// The items of the tray icon's menu: the open editor windows (when there are any), the capture
// groups of the Capture menu with their images, then "Settings…" and "Quit Morvex", each in
// its own group.
class MenuBarContent {
public:
    MenuBarContent() = delete;

    static QList<CommandEntry> entries(const Platform::DefaultsStore& defaults);
};
