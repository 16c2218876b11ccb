#pragma once

#include <QRegion>

#include <functional>
#include <optional>

class QObject;
class QWindow;

namespace Platform {

// The roles our floating windows play towards the window manager and the X server.
class WindowRoles {
public:
    virtual ~WindowRoles() = default;

    // A notice that floats above normal windows on every desktop, stays out of the taskbar and
    // pager, never takes the focus and maps without activating. Call once the native window
    // exists and before it is shown; the roles hold at every later map, however it comes.
    virtual void makeFloatingNotice(QWindow& window) = 0;

    // A panel that floats like a notice (above, on every desktop, out of the taskbar and pager)
    // but takes the focus when it is given it.
    virtual void makeFloatingPanel(QWindow& window) = 0;

    // The part of the window that takes pointer input, in the window's logical coordinates;
    // the rest lets clicks through to the windows below. Empty: everything passes through;
    // none: the whole window takes input again.
    virtual void setInputRegion(QWindow& window, const std::optional<QRegion>& region) = 0;

    // A dialog that belongs to another window (a question it asks): no taskbar or pager entry
    // of its own, at this and every later showing. Call once the native window exists.
    virtual void keepOutOfTaskbar(QWindow& window) = 0;

    // Keeps an ordinary window above the other ordinary windows, or lets it back among them;
    // its taskbar entry and focus stay as they are.
    virtual void setKeptAbove(QWindow& window, bool above) = 0;

    // A compositing manager runs, so windows may be translucent.
    virtual bool compositorPresent() const = 0;
    // Calls `changed` on the main thread with the new answer each time a compositing manager
    // starts or stops, for as long as `context` lives.
    virtual void watchCompositor(QObject& context, std::function<void(bool present)> changed) = 0;
};

} // namespace Platform
