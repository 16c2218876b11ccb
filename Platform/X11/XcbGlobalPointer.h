#pragma once

#include "Platform/GlobalPointer.h"
#include "Platform/ObserverList.h"
#include "Platform/X11/XcbEventConnection.h"

#include <QByteArray>
#include <QObject>
#include <QTimer>

#include <optional>

#include <xcb/xcb.h>

namespace Platform::X11 {

// The pointer over an X connection of our own. While anyone observes, the root window's raw
// motion (XInput 2) says when it moved, at most 60 times a second; a server without XInput 2
// is asked where the pointer is 60 times a second instead. Moves that raw motion does not see
// (a warped pointer, input synthesized on a virtual server) are caught by a look four times a
// second, and once one was missed this connection polls too.
class XcbGlobalPointer : public QObject, public GlobalPointer {
    Q_OBJECT
public:
    // Connects to `display`, or to $DISPLAY when it is empty.
    explicit XcbGlobalPointer(const QByteArray& display = {}, QObject* parent = nullptr);
    ~XcbGlobalPointer() override;

    bool isConnected() const { return m_x.connection() != nullptr; }
    // Raw motion is what tells of moves (else polling).
    bool usesRawMotion() const { return m_xinputOpcode.has_value() && !m_polling; }

    std::optional<QPointF> location() override;
    int addObserver(std::function<void()> moved) override;
    void removeObserver(int id) override;

private:
    void listen(bool on);
    void selectRawMotion(bool on);
    void processEvents();
    void moved();
    void poll();
    void check();
    void startPolling();
    void notify();

    XcbEventConnection m_x;
    std::optional<std::uint8_t> m_xinputOpcode;
    QTimer m_poll;
    QTimer m_check;
    QTimer m_throttle;
    bool m_polling = false;
    bool m_sawRaw = false;
    qint64 m_lastNotified = 0;
    std::optional<QPointF> m_last;
    ObserverList m_observers;
};

} // namespace Platform::X11
