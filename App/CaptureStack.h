#pragma once

#include <QObject>

#include <functional>
#include <memory>

class CaptureCoordinator;
class FirstRunWindowsInterface;
class PersistenceNotices;
struct CardEnvironment;

// The composition root: builds the capture coordinator with everything it talks to, and is
// the one place that wires the shared entry points to the product's parts: the menu commands'
// targets, the hot-key performer's targets, the file opener's neighbours and the update
// manager. Parts of the product that are not built yet are stand-ins here, replaced one by one
// as they arrive.
class CaptureStack : public QObject {
    Q_OBJECT
public:
    // What the application itself answers for.
    struct Application {
        // Asks the application to end the run (the menu's Quit).
        std::function<void()> quit;
        // Marks the coming quit as a relaunch's, or takes that back after one failed to start.
        std::function<void(bool)> setRelaunching;
        // The screen edge the tray icon is on (Qt::TopEdge or Qt::BottomEdge).
        std::function<Qt::Edge()> trayEdge;
    };

    explicit CaptureStack(Application application, QObject* parent = nullptr);
    ~CaptureStack() override;

    CaptureCoordinator& coordinator() const { return *m_coordinator; }
    FirstRunWindowsInterface& firstRunWindows() const;

    // Builds ahead of time what the first capture would otherwise wait for.
    void prewarm();
    // Says once that the settings file or the history index found at start was set aside.
    void presentStartupProblems();

    // Starts the update manager over the updater with its alerts; the menu's update check
    // works from then on.
    void startUpdates();

private:
    CardEnvironment cardEnvironment();

    struct Parts;
    std::unique_ptr<Parts> m_parts;
    std::unique_ptr<CaptureCoordinator> m_coordinator; // after m_parts: destroyed before them
    PersistenceNotices* m_notices = nullptr;
};
