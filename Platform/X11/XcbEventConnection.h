#pragma once

#include <QByteArray>

#include <functional>
#include <memory>

#include <xcb/xcb.h>

class QObject;
class QSocketNotifier;

namespace Platform::X11 {

// An X connection of our own whose events are read on the main thread: `readable` runs when its
// socket has data. The socket's notifier (a child of `owner`) lets go of the socket before the
// connection closes it.
class XcbEventConnection {
public:
    // Connects to `display`, or to $DISPLAY when it is empty.
    XcbEventConnection(const QByteArray& display, QObject* owner, std::function<void()> readable);
    ~XcbEventConnection();
    XcbEventConnection(const XcbEventConnection&) = delete;
    XcbEventConnection& operator=(const XcbEventConnection&) = delete;

    // nullptr when it never connected, or once the server went away.
    xcb_connection_t* connection() const { return m_connection; }
    xcb_window_t root() const { return m_root; }

    // To be asked after reading events: false once the server has gone, and from then on
    // nothing is read and connection() is null.
    bool stillConnected();

private:
    struct Disconnect {
        void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
    };

    std::unique_ptr<xcb_connection_t, Disconnect> m_owned;
    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = 0;
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace Platform::X11
