#pragma once

#include <QByteArray>

#include <xcb/xcb.h>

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
};

// Connects to `display` (the default display when empty); nothing, and no connection left
// open, when the server cannot be reached or has no such screen.
std::optional<XcbScreenConnection> connectToScreen(const QByteArray& display = {});

// The atom of `name`, or XCB_ATOM_NONE.
xcb_atom_t internAtom(xcb_connection_t* connection, const char* name);

} // namespace Platform::X11
