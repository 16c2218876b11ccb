#pragma once

#include "Platform/LoginItemService.h"

namespace Platform::Fake {

// An entry in memory; `failure` makes every change fail with that text.
class FakeLoginItemService : public LoginItemService {
public:
    Status status() const override { return current; }
    std::optional<QString> registerItem() override { return change(Status::enabled); }
    std::optional<QString> unregisterItem() override { return change(Status::notRegistered); }

    Status current = Status::notRegistered;
    std::optional<QString> failure;
    int changes = 0;

private:
    std::optional<QString> change(Status to)
    {
        ++changes;
        if (failure)
            return failure;
        current = to;
        return std::nullopt;
    }
};

} // namespace Platform::Fake
