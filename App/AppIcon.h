#pragma once

#include <QColor>
#include <QIcon>

// Morvex's own images, drawn at every size they are asked for: the tray icon (viewfinder
// corners round a dot) and the application icon (the same mark, white on the accent colour).
class AppIcon {
public:
    AppIcon() = delete;

    static QIcon trayIcon();
    static QIcon applicationIcon();

    // The fill of the application icon's rounded square.
    static QColor applicationFill();
};
