#pragma once

#include "Platform/WindowRoles.h"

#include <QObject>

#include <xcb/xcb.h>

#include <initializer_list>
#include <memory>
#include <mutex>

namespace Platform::X11 {

class CompositorWatch;

// Window roles over a private xcb connection to the display Qt uses. Without a reachable
// X server every call does nothing and no compositor is reported.
class X11WindowRoles : public WindowRoles {
public:
    X11WindowRoles();
    ~X11WindowRoles() override;
    X11WindowRoles(const X11WindowRoles&) = delete;
    X11WindowRoles& operator=(const X11WindowRoles&) = delete;

    void makeFloatingNotice(QWindow& window) override;
    void makeFloatingPanel(QWindow& window) override;
    void setInputRegion(QWindow& window, const std::optional<QRegion>& region) override;
    void setKeptAbove(QWindow& window, bool above) override;
    void keepOutOfTaskbar(QWindow& window) override;
    bool compositorPresent() const override;
    void watchCompositor(QObject& context, std::function<void(bool present)> changed) override;

private:
    xcb_atom_t atom(const char* name) const;
    // Above, on every desktop, out of the taskbar and pager; again at every later showing, as
    // a window manager drops a window's states when it is hidden. Holds m_mutex.
    void floatEverywhere(QWindow& window);
    void writeFloatingStates(QWindow& window, bool mapped);
    // Adds the states to the unmapped window's own list, which Qt merges its own into on show.
    void addUnmappedStates(xcb_window_t id, std::initializer_list<xcb_atom_t> states);
    // Waits until the server has handled everything sent so far, so Qt's own requests on its
    // connection see our properties.
    void sync() const;

    mutable std::mutex m_mutex;
    xcb_connection_t* m_connection = nullptr;
    int m_screen = 0;
    bool m_hasShape = false;
    // Made on the first watch, on the main thread.
    std::unique_ptr<CompositorWatch> m_compositorWatch;
    // Gone with this object: what it left on windows then does nothing.
    QObject m_alive;
};

} // namespace Platform::X11
