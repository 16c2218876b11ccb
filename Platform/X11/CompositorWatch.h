#pragma once

#include "Platform/X11/XcbEventConnection.h"

#include <QObject>

#include <optional>

namespace Platform::X11 {

// Follows the owner of the screen's _NET_WM_CM_S<n> selection over a connection of its own,
// read on the main thread: a compositing manager takes it when it starts and loses it when it
// stops (or its connection closes). Without XFixes it reads the owner once.
class CompositorWatch : public QObject {
    Q_OBJECT
public:
    explicit CompositorWatch(QObject* parent = nullptr);

    bool present() const { return m_present; }

signals:
    void changed(bool present);

private:
    void read();
    void update();

    XcbEventConnection m_x;
    xcb_atom_t m_selection = XCB_ATOM_NONE;
    std::optional<std::uint8_t> m_xfixesEvent; // first event number of XFixes
    bool m_present = false;
};

} // namespace Platform::X11
