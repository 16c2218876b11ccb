#pragma once

#include "Platform/WindowActivation.h"

#include <QList>

namespace Platform::Fake {

// The active owner is whatever the test says; activations are recorded.
class FakeWindowActivation : public WindowActivation {
    Q_OBJECT
public:
    qint64 activeWindowOwner() override { return activeOwner; }
    bool activate(WindowId window) override
    {
        activated.append(window);
        return true;
    }

    WindowId keyboardFocus() override { return focus; }

    // Makes `pid` the active owner and says so.
    void becomeActive(qint64 pid)
    {
        activeOwner = pid;
        emit activeWindowOwnerChanged(pid);
    }

    qint64 activeOwner = 0;
    WindowId focus = 0;
    QList<WindowId> activated;
};

} // namespace Platform::Fake
