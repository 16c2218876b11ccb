#pragma once

#include <xcb/xcb.h>

#include <QByteArray>

#include <functional>
#include <memory>
#include <optional>

// A bare system tray on the X server: owns the tray selection of screen 0, announces itself
// as its manager and reports the windows that ask to be docked. Embeds nothing.
class TrayHost {
public:
    explicit TrayHost(const QByteArray& display);

    bool isManaging() const { return m_window != 0; }

    // The icon window of the first dock request, or nothing when none came in time. `idle`
    // runs between polls.
    std::optional<xcb_window_t> waitForDockRequest(int timeoutMs, const std::function<void()>& idle);

    // Whether a window directly under the root carries this WM_NAME.
    bool hasTopLevelNamed(const QByteArray& name);

private:
    struct Disconnect {
        void operator()(xcb_connection_t* c) const { xcb_disconnect(c); }
    };
    xcb_atom_t atom(const char* name);

    std::unique_ptr<xcb_connection_t, Disconnect> m_connection;
    xcb_window_t m_root = 0;
    xcb_window_t m_window = 0;
    xcb_atom_t m_opcode = 0;
};
