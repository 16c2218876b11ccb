#pragma once

#include "Platform/WindowActivation.h"

#include <xcb/xcb.h>

class QSocketNotifier;

namespace Platform::X11 {

// _NET_ACTIVE_WINDOW of the root: watched for changes on a connection of its own, and asked
// to move (as a pager would, so the window manager's focus-stealing guard lets it pass).
class X11WindowActivation : public WindowActivation {
    Q_OBJECT
public:
    // On `display`; the default display when empty.
    explicit X11WindowActivation(const QByteArray& display = {}, QObject* parent = nullptr);
    ~X11WindowActivation() override;

    qint64 activeWindowOwner() override;
    bool activate(WindowId window) override;
    WindowId keyboardFocus() override;

private:
    void drainEvents();
    void takeQueuedEvents();
    bool isActiveWindowChange(const xcb_generic_event_t& event) const;
    xcb_atom_t atom(const char* name) const;

    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = 0;
    xcb_atom_t m_activeWindow = 0;
    xcb_atom_t m_pid = 0;
    QSocketNotifier* m_notifier = nullptr;
    bool m_changeQueued = false; // a change read off the socket by a round trip, not yet reported
};

} // namespace Platform::X11
