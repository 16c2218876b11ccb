#pragma once

#include <QObject>

#include <functional>

// Morvex's place in the taskbar: it has one exactly while at least one of its ordinary
// windows is open (each claims it when made and gives it back when closed), and lives in the
// tray only otherwise. When the last window closes while Morvex is active, the focus goes
// back to the application that was active before, else to the owner of the frontmost
// ordinary window, else to the desktop. Main thread only.
class DockIcon : public QObject {
    Q_OBJECT
public:
    explicit DockIcon(QObject* parent = nullptr);

    static DockIcon& shared();
    static void acquire() { shared().acquireClaim(); }
    static void release() { shared().releaseClaim(); }
    static void enterTrayOnlyState() { shared().m_inTaskbar = false; }

    void acquireClaim();
    void releaseClaim();

    int claims() const { return m_claims; }
    bool isInTaskbar() const { return m_inTaskbar; }
    qint64 lastExternalApp() const { return m_lastExternalApp; }

    // Whether one of Morvex's windows is active; tests replace it.
    void setActiveCheck(std::function<bool()> isActive) { m_isActive = std::move(isActive); }

private:
    void noteExternal(qint64 pid);
    void handBackFocus();

    int m_claims = 0;
    bool m_inTaskbar = false;
    bool m_observing = false;
    qint64 m_lastExternalApp = 0;
    std::function<bool()> m_isActive;
};
