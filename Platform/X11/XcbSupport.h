#pragma once

#include <QByteArray>

#include <xcb/xcb.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>

namespace Platform::X11 {

// Replies of xcb are malloc'ed; this frees them.
struct XcbFree {
    void operator()(void* p) const { std::free(p); }
};
template <class T>
using XcbReply = std::unique_ptr<T, XcbFree>;

// A connection of our own to one screen of an X server.
struct XcbScreenConnection {
    xcb_connection_t* connection = nullptr; // the caller disconnects it
    xcb_window_t root = 0;
    int screen = 0;
    const xcb_screen_t* info = nullptr; // the screen as the server set it up; lives as long as the connection
};

// Connects to `display` (the default display when empty); nothing, and no connection left
// open, when the server cannot be reached or has no such screen.
std::optional<XcbScreenConnection> connectToScreen(const QByteArray& display = {});

// The atom of `name`, or XCB_ATOM_NONE.
xcb_atom_t internAtom(xcb_connection_t* connection, const char* name);

// Whether a compositing manager holds the screen's _NET_WM_CM_S<screen> selection.
bool compositorPresent(xcb_connection_t* connection, int screen);

// Whether an EWMH window manager runs: the root's _NET_SUPPORTING_WM_CHECK names a live window
// whose own _NET_SUPPORTING_WM_CHECK names itself. A manager that went away (or crashed) leaves
// its root properties behind; its stacking list is to be believed only while this holds.
bool windowManagerPresent(xcb_connection_t* connection, xcb_window_t root);

// Sends the window manager a message about `window` (format 32) through `root`, the way EWMH
// asks clients to: _NET_WM_STATE, _NET_WM_DESKTOP, _NET_ACTIVE_WINDOW. Not flushed.
void sendClientMessage(xcb_connection_t* connection, xcb_window_t root, xcb_window_t window, xcb_atom_t type,
                       const std::array<std::uint32_t, 5>& data);

} // namespace Platform::X11
