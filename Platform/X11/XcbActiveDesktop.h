#pragma once

#include "Platform/ActiveDesktop.h"
#include "Platform/ObserverList.h"
#include "Platform/X11/XcbEventConnection.h"

#include <QByteArray>
#include <QObject>

#include <optional>

#include <xcb/xcb.h>

namespace Platform::X11 {

// Desktop switches as changes of the root's _NET_CURRENT_DESKTOP, which EWMH window managers
// keep, read over an X connection of our own. The root's property changes are listened to only
// while someone observes; a rewrite of the same desktop number is no switch.
class XcbActiveDesktop : public QObject, public ActiveDesktop {
    Q_OBJECT
public:
    // Connects to `display`, or to $DISPLAY when it is empty.
    explicit XcbActiveDesktop(const QByteArray& display = {}, QObject* parent = nullptr);
    ~XcbActiveDesktop() override;

    bool isConnected() const { return m_x.connection() != nullptr; }

    int addObserver(std::function<void()> handler) override;
    void removeObserver(int id) override;

private:
    void listen(bool on);
    std::optional<std::uint32_t> currentDesktop();
    void processEvents();
    void scheduleProcessing();

    XcbEventConnection m_x;
    xcb_atom_t m_currentDesktopAtom = 0;
    std::optional<std::uint32_t> m_desktop;
    ObserverList m_observers;
};

} // namespace Platform::X11
