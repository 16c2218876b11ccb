#pragma once

#include "Platform/ApplicationEvents.h"

#include <QObject>

#include <memory>

class AppDelegate;
class CaptureStack;
class TerminationWatcher;
class TrayMenu;
namespace Platform::Linux {
class DisplayLossWatch;
}

// The application as a whole: its one scene, the tray menu, and the delegate that brings
// every service up in order over the product's real parts. Made once, after the platform
// services, by the process entry.
class MorvexApp : public QObject {
    Q_OBJECT
public:
    explicit MorvexApp(Platform::LaunchRequest launch, QObject* parent = nullptr);
    ~MorvexApp() override;

    AppDelegate& delegate() const { return *m_delegate; }

    // Start-up, then the event loop; its exit code.
    int run();

private:
    // What every end of the run does once, with or without the event loop: the desktop gets
    // its screenshot shortcuts back, no capture starts, what is being saved and written
    // reaches the disk, the history's records too, and the copies handed to other
    // applications go.
    void finishWork();

    struct Wiring;
    const Platform::LaunchRequest m_launch;
    std::unique_ptr<TrayMenu> m_tray;
    std::unique_ptr<CaptureStack> m_captureStack;
    TerminationWatcher* m_termination = nullptr;
    AppDelegate* m_delegate = nullptr;
    bool m_workFinished = false;
    std::unique_ptr<Platform::Linux::DisplayLossWatch> m_displayLoss;
};
