/*
 * Keeps key registrations in a vector and turns simulated presses into handler calls. Both
 * register calls go through add(), which checks for conflicts; press() and release() go through
 * deliver(), which finds the registration by its chord and passes its id to the owner's handler.
 * Handlers are looked up at delivery, so they may be set before or after the keys are registered.
 */
#include "Platform/Fake/FakeGlobalKeys.h"

#include <algorithm>

namespace Platform::Fake {

void FakeGlobalKeys::setHandlers(Owner owner, Handlers handlers)
{
    m_handlers[owner] = std::move(handlers);
}

GlobalKeys::Status FakeGlobalKeys::registerKey(std::uint32_t keyCode, std::uint32_t modifiers, Owner owner, std::uint32_t id)
{
    return add({keyCode, modifiers, owner, id});
}

GlobalKeys::Status FakeGlobalKeys::registerHeldKey(std::uint32_t keyCode, std::uint32_t modifiers, Owner owner,
                                                   std::uint32_t id, int holdMilliseconds)
{
    return add({keyCode, modifiers, owner, id, holdMilliseconds});
}

GlobalKeys::Status FakeGlobalKeys::add(const Registration& registration)
{
    // Logged before either check, so refused registrations show up as attempts too.
    m_attempts.push_back(registration);
    if (m_heldElsewhere.contains({registration.keyCode, registration.modifiers}))
        return Status::heldElsewhere;
    // An id or a chord can clash. With key 5, modifiers 0, id 1 registered, the same owner's id 1
    // on key 6 is refused, and so is key 5 with modifiers 0 for any owner and id.
    const bool taken = std::ranges::any_of(m_registrations, [&](const Registration& r) {
        return (r.owner == registration.owner && r.id == registration.id)
            || (r.keyCode == registration.keyCode && r.modifiers == registration.modifiers);
    });
    if (taken)
        return Status::alreadyRegistered;
    m_registrations.push_back(registration);
    return Status::ok;
}

void FakeGlobalKeys::unregisterKey(Owner owner, std::uint32_t id)
{
    std::erase_if(m_registrations, [&](const Registration& r) { return r.owner == owner && r.id == id; });
}

void FakeGlobalKeys::holdElsewhere(std::uint32_t keyCode, std::uint32_t modifiers)
{
    m_heldElsewhere.insert({keyCode, modifiers});
}

std::optional<FakeGlobalKeys::Registration> FakeGlobalKeys::find(std::uint32_t keyCode, std::uint32_t modifiers) const
{
    const auto it = std::ranges::find_if(m_registrations, [&](const Registration& r) { return r.keyCode == keyCode && r.modifiers == modifiers; });
    return it == m_registrations.end() ? std::nullopt : std::optional(*it);
}

bool FakeGlobalKeys::press(std::uint32_t keyCode, std::uint32_t modifiers)
{
    return deliver(keyCode, modifiers, true);
}

bool FakeGlobalKeys::release(std::uint32_t keyCode, std::uint32_t modifiers)
{
    return deliver(keyCode, modifiers, false);
}

bool FakeGlobalKeys::deliver(std::uint32_t keyCode, std::uint32_t modifiers, bool pressed)
{
    // A copy, so a handler may unregister this very key while it runs.
    const auto registration = find(keyCode, modifiers);
    if (!registration)
        return false;
    const auto it = m_handlers.find(registration->owner);
    if (it != m_handlers.end()) {
        const auto& handler = pressed ? it->second.pressed : it->second.released;
        if (handler)
            handler(registration->id);
    }
    // True even when the owner has no handler: the result only says that the chord is registered.
    return true;
}

} // namespace Platform::Fake
