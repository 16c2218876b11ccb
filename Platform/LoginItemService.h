#pragma once

#include <QString>

#include <optional>

namespace Platform {

// The desktop's list of programs started at login, for Morvex's own entry.
class LoginItemService {
public:
    virtual ~LoginItemService() = default;

    enum class Status { enabled, notRegistered };

    virtual Status status() const = 0;
    // Nothing on success, else why it failed.
    virtual std::optional<QString> registerItem() = 0;
    virtual std::optional<QString> unregisterItem() = 0;
};

} // namespace Platform
