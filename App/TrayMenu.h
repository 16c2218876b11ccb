#pragma once

#include <QObject>
#include <QRect>

#include <memory>

class GlobalHotkeyManager;
class QMenu;
class QSystemTrayIcon;

// The tray icon and the menu that drops down from it. The menu is rebuilt whenever the
// hot-key manager finishes a registration pass, so its chords follow the stored ones, and
// whenever it opens, so it lists the editor windows open then. Where
// the desktop has no tray, Morvex says so once and stays reachable by its hot keys and by
// being started again.
class TrayMenu : public QObject {
    Q_OBJECT
public:
    explicit TrayMenu(GlobalHotkeyManager& hotkeys, QObject* parent = nullptr);
    ~TrayMenu() override;

    QMenu& menu() const { return *m_menu; }
    QSystemTrayIcon& icon() const { return *m_icon; }

    // Shows the icon; logs once per process when no tray is there to show it.
    void show();

    // Builds the menu from the stored chords and the access state as they are now.
    void rebuild();

    // The screen edge the tray is on: where Qt places the icon, else the edge of the primary
    // screen whose panel keeps room for itself, else the top.
    Qt::Edge edge() const;
    // The same from what is known: the icon's place (invalid when Qt does not know it), and a
    // screen with the part of it that windows may use.
    static Qt::Edge edgeFor(const QRect& icon, const QRect& screen, const QRect& available);

private:
    std::unique_ptr<QMenu> m_menu; // a window of its own: no widget parent to own it
    QSystemTrayIcon* m_icon;
};
