#pragma once

#include "QuickAccess/Toasts/ToastScheduler.h"
#include "QuickAccess/Toasts/ToastScreen.h"

#include <QPointF>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QWidget;

namespace Platform {
class GlobalPointer;
class WindowRoles;
} // namespace Platform

// What the toast controller takes from its surroundings. system() gives the real ones; the
// hooks owned by other parts of the application start empty and are set where it is built.
struct ToastEnvironment {
    std::shared_ptr<ToastScheduler> scheduler;
    std::function<std::vector<ToastScreen>()> screens;
    // The pointer anywhere on the desktop, followed while a toast shows; null uses the one in
    // the platform registry.
    std::shared_ptr<Platform::GlobalPointer> pointer;
    std::function<bool()> reduceMotion;
    // The window-roles service; null uses the one installed in the platform registry.
    std::shared_ptr<Platform::WindowRoles> windowRoles;

    // The toast cue; called only when the "playToastSound" setting is on.
    std::function<void()> playToastSound;
    // Lists a panel among the application's own windows, so captures leave it out.
    std::function<void(QWidget&)> registerOwnWindow;
    // Shows the file selected in the file manager.
    std::function<void(const QString& path)> revealFile;

    static ToastEnvironment system();
};
