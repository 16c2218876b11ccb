#pragma once

#include <QMenuBar>

class GlobalHotkeyManager;

// The main menu of the home and editor windows: the application menu, the Capture menu
// (rebuilt after every hot-key registration pass) and the Help menu.
class AppMenuBar : public QMenuBar {
    Q_OBJECT
public:
    explicit AppMenuBar(GlobalHotkeyManager& hotkeys, QWidget* parent = nullptr);

    QMenu& applicationMenu() const { return *m_application; }
    QMenu& captureMenu() const { return *m_capture; }
    QMenu& helpMenu() const { return *m_help; }

    void rebuildCaptureMenu();

private:
    QMenu* m_application;
    QMenu* m_capture;
    QMenu* m_help;
};
