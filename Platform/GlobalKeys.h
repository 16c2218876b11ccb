#pragma once

#include <cstdint>
#include <functional>

namespace Platform {

// System-wide keys: a chord (key code and modifier bits of the stored form) registered so that
// it reaches the application whichever window is in front. Several owners use it at once (the
// capture chords, the selection session, the Space-bar peek); an owner is a four-character
// signature, and its registrations, ids and handlers are kept apart from every other owner's.
// A held key gives one press and one release. Main thread only.
class GlobalKeys {
public:
    using Owner = std::uint32_t;

    // The status numbers are what the failure log lines show.
    enum class Status : int {
        ok = 0,
        // The owner already uses the id, or the application already holds the chord.
        alreadyRegistered = -9878,
        // The key code has no key on this keyboard.
        unknownKey = -9879,
        // Another program holds the chord.
        heldElsewhere = 10,
        // No X server to register with.
        unavailable = -1,
    };

    struct Handlers {
        std::function<void(std::uint32_t id)> pressed;
        std::function<void(std::uint32_t id)> released;
    };

    static constexpr Owner owner(const char (&signature)[5])
    {
        return (Owner(std::uint8_t(signature[0])) << 24) | (Owner(std::uint8_t(signature[1])) << 16)
            | (Owner(std::uint8_t(signature[2])) << 8) | Owner(std::uint8_t(signature[3]));
    }

    virtual ~GlobalKeys() = default;

    // Sets (or, with empty handlers, clears) the owner's handlers; they are called on the main
    // thread, only for that owner's registrations.
    virtual void setHandlers(Owner owner, Handlers handlers) = 0;
    virtual Status registerKey(std::uint32_t keyCode, std::uint32_t modifiers, Owner owner, std::uint32_t id) = 0;
    // A chord that counts only when held: nothing of a press reaches any window until it is
    // known to be held. One let go within `holdMilliseconds` reaches the focused window after
    // all, in order with the keys typed after it, and is not reported; one still down then is
    // reported as a press (that late), and its release as a release.
    virtual Status registerHeldKey(std::uint32_t keyCode, std::uint32_t modifiers, Owner owner, std::uint32_t id,
                                   int holdMilliseconds) = 0;
    // Unknown registrations are ignored.
    virtual void unregisterKey(Owner owner, std::uint32_t id) = 0;
};

} // namespace Platform
