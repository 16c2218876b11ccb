#pragma once

#include "QuickAccess/SpacePeekInterface.h"

// Until the Space-bar peek exists: never armed, holds no key.
class SpacePeekStandIn : public SpacePeekInterface {
public:
    void setSuspended(bool) override {}
    void dismiss() override {}
    bool isArmed() const override { return false; }
    bool hasSpaceKey() const override { return false; }
    void unregisterSpaceKey() override {}
    bool registerSpaceKey() override { return false; }
};
