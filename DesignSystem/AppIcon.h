#pragma once

#include <QColor>
#include <QIcon>
#include <QRectF>

class QPainter;

// Morvex's own images, drawn at every size they are asked for: the tray icon (viewfinder
// corners round a dot) and the application icon (the same mark, white on the accent colour).
class AppIcon {
public:
    AppIcon() = delete;

    static QIcon trayIcon();
    static QIcon applicationIcon();

    // The fill of the application icon's rounded square.
    static QColor applicationFill();

    // The mark alone in one colour: viewfinder corners round a centre dot, filling `box`.
    static void drawMark(QPainter& painter, const QRectF& box, const QColor& color);
};
