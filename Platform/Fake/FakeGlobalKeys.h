#pragma once

#include "Platform/GlobalKeys.h"

#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace Platform::Fake {

// Registrations kept in memory; tests press chords and choose which chords fail.
class FakeGlobalKeys : public GlobalKeys {
public:
    struct Registration {
        std::uint32_t keyCode;
        std::uint32_t modifiers;
        Owner owner;
        std::uint32_t id;
        // Held-only registrations: how long a press must last; none for the others.
        std::optional<int> holdMilliseconds = std::nullopt;
    };

    void setHandlers(Owner owner, Handlers handlers) override;
    Status registerKey(std::uint32_t keyCode, std::uint32_t modifiers, Owner owner, std::uint32_t id) override;
    Status registerHeldKey(std::uint32_t keyCode, std::uint32_t modifiers, Owner owner, std::uint32_t id,
                           int holdMilliseconds) override;
    void unregisterKey(Owner owner, std::uint32_t id) override;

    // A chord that another program holds: registering it answers heldElsewhere.
    void holdElsewhere(std::uint32_t keyCode, std::uint32_t modifiers);

    // Delivers a press or release of a chord to the owner that registered it; false when no
    // one has. Handlers run synchronously, as the event dispatch would run them. A held-only
    // chord's press stands for one held long enough.
    bool press(std::uint32_t keyCode, std::uint32_t modifiers);
    bool release(std::uint32_t keyCode, std::uint32_t modifiers);

    // Live registrations in registration order, and every registerKey call made.
    const std::vector<Registration>& registrations() const { return m_registrations; }
    const std::vector<Registration>& attempts() const { return m_attempts; }
    std::optional<Registration> find(std::uint32_t keyCode, std::uint32_t modifiers) const;

private:
    Status add(const Registration& registration);
    bool deliver(std::uint32_t keyCode, std::uint32_t modifiers, bool pressed);

    std::map<Owner, Handlers> m_handlers;
    std::vector<Registration> m_registrations;
    std::vector<Registration> m_attempts;
    std::set<std::pair<std::uint32_t, std::uint32_t>> m_heldElsewhere;
};

} // namespace Platform::Fake
