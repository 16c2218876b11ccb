#pragma once

#include "Platform/WindowServer.h"

#include <QObject>

namespace Platform {

// Which window the desktop has active, and handing the activation to another one.
// Main thread only.
class WindowActivation : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The process that owns the active window; 0 when none or unknown.
    virtual qint64 activeWindowOwner() = 0;
    virtual bool activate(WindowId window) = 0;
    // The window holding the keyboard focus, as the server has it: a keyboard grab (a global
    // key held down) does not move it. 0 when none or unknown.
    virtual WindowId keyboardFocus() = 0;

signals:
    // Another window became active; `ownerPid` as activeWindowOwner() gives it.
    void activeWindowOwnerChanged(qint64 ownerPid);
};

} // namespace Platform
