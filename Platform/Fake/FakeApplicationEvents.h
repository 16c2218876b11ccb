#pragma once

#include "Platform/ApplicationEvents.h"

namespace Platform::Fake {

// Always the one instance; remembers what it was asked. Tests emit the signals themselves.
class FakeApplicationEvents : public ApplicationEvents {
    Q_OBJECT
public:
    Role claimInstance(const LaunchRequest& request) override
    {
        claims.append(request);
        return role;
    }

    Role role = Role::primary;
    QList<LaunchRequest> claims;
};

} // namespace Platform::Fake
