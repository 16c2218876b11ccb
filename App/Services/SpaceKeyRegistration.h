#pragma once

#include "Platform/GlobalKeys.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>

// The Space key (no modifiers) as a system-wide key of one owner, for the peeks that show while
// it is held. The global-keys service grabs it with its Caps Lock and Num Lock variants and
// uses detectable auto-repeat, so a held Space is one press and one release. The key is held
// only between registerKey() and unregisterKey(), so Space reaches other programs at all other
// times. Press and release run on a later turn of the main loop. Main thread only.
class SpaceKeyRegistration {
public:
    static constexpr Platform::GlobalKeys::Owner peekOwner = Platform::GlobalKeys::owner("MVPK");
    static constexpr std::uint32_t spaceKey = 49; // the stored key code of Space; also the id
    // Longer than a typist's tap, short enough to feel at once.
    static constexpr int holdMilliseconds = 250;

    // Over the installed global-keys service, looked up at each registration.
    explicit SpaceKeyRegistration(Platform::GlobalKeys::Owner owner = peekOwner, std::uint32_t id = spaceKey);
    ~SpaceKeyRegistration();
    SpaceKeyRegistration(const SpaceKeyRegistration&) = delete;
    SpaceKeyRegistration& operator=(const SpaceKeyRegistration&) = delete;

    void setHandlers(std::function<void()> pressed, std::function<void()> released);

    // Registers Space unless it is already; true when it is held afterwards. A failure is
    // logged ("Morvex: SpacePeek failed to register key 49 (status N)") and tried again next call.
    // `whenHeld`: a tap still reaches the focused window, typed text keeps every space; only a
    // Space down for holdMilliseconds is a press.
    bool registerKey(bool whenHeld = false);
    void unregisterKey();
    bool isRegistered() const { return m_registered; }

private:
    void deliver(bool pressed);

    Platform::GlobalKeys::Owner m_owner;
    std::uint32_t m_id;
    std::shared_ptr<Platform::GlobalKeys> m_keys;
    bool m_registered = false;
    std::function<void()> m_pressed;
    std::function<void()> m_released;
    // Queued deliveries run on it; they die with it.
    std::unique_ptr<QObject> m_context;
};
