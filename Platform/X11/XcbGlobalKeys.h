#pragma once

#include "Platform/GlobalKeys.h"
#include "Platform/X11/XcbEventConnection.h"

#include <QByteArray>
#include <QObject>

#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <xcb/xcb.h>

class QSocketNotifier;
class QTimer;
struct _XCBKeySymbols;

namespace Platform::X11 {

// System-wide keys as passive key grabs on the root window of an X connection of our own, so
// they work whatever Qt platform plugin runs. Each chord is grabbed with its Caps Lock and
// Num Lock variants; a grab another client holds is reported as heldElsewhere. Detectable
// auto-repeat makes a held key one press and one release; a keymap change re-grabs everything.
// A held-only chord is grabbed synchronously: its press freezes the keyboard until XInput's raw
// events tell whether it was let go within the hold time (the press is then replayed to the
// focused window, and the keys queued behind it follow in order) or is still down (then it is
// ours until its release). Events are read on the Qt event loop through a socket notifier.
class XcbGlobalKeys : public QObject, public GlobalKeys {
    Q_OBJECT
public:
    // Connects to `display`, or to $DISPLAY when it is empty.
    explicit XcbGlobalKeys(const QByteArray& display = {}, QObject* parent = nullptr);
    ~XcbGlobalKeys() override;

    bool isConnected() const { return m_x.connection() != nullptr; }

    void setHandlers(Owner owner, Handlers handlers) override;
    Status registerKey(std::uint32_t keyCode, std::uint32_t modifiers, Owner owner, std::uint32_t id) override;
    Status registerHeldKey(std::uint32_t keyCode, std::uint32_t modifiers, Owner owner, std::uint32_t id,
                           int holdMilliseconds) override;
    void unregisterKey(Owner owner, std::uint32_t id) override;

private:
    struct Registration {
        std::uint32_t keyCode;
        std::uint32_t modifiers;
        Owner owner;
        std::uint32_t id;
        std::uint16_t mask = 0;
        std::vector<std::uint8_t> keycodes; // grabbed
        // Held-only: how long a press must last; below 0 for the others.
        int holdMilliseconds = -1;
    };
    // A press of a held-only chord, the keyboard frozen behind it.
    struct Hold {
        std::uint8_t keycode;
        xcb_timestamp_t time;
        Owner owner;
        std::uint32_t id;
    };
    struct FreeSymbols {
        void operator()(_XCBKeySymbols* symbols) const;
    };
    using Event = std::unique_ptr<xcb_generic_event_t, void (*)(void*)>;

    Status add(Registration registration);
    void enableDetectableAutoRepeat();
    void enableRawKeys();
    // Ends a hold: the press goes on to the focused window, or becomes ours and is reported.
    void endHold(bool held);
    void readModifierMapping();
    std::uint16_t xMask(std::uint32_t modifiers) const;
    std::vector<std::uint16_t> lockVariants() const;
    Status grab(Registration& registration);
    void ungrab(const Registration& registration);
    void regrabAll();

    void processEvents();
    void scheduleProcessing();
    Event nextEvent();
    void handleEvent(xcb_generic_event_t& event);
    void deliver(Owner owner, std::uint32_t id, bool pressed);

    XcbEventConnection m_x;
    std::unique_ptr<_XCBKeySymbols, FreeSymbols> m_symbols;
    bool m_detectableAutoRepeat = false;
    bool m_processingScheduled = false;
    bool m_regrabPending = false;
    std::uint8_t m_xkbEvent = 0; // first event number of XKB, 0 without it
    std::optional<std::uint8_t> m_xinputOpcode; // XInput 2 answers: raw key releases are seen
    std::optional<Hold> m_hold;
    // The time of each key's last raw release.
    std::map<std::uint8_t, xcb_timestamp_t> m_rawReleases;
    QTimer* m_holdTimer = nullptr;
    Event m_pending{nullptr, &std::free};

    std::uint16_t m_alt = 0;
    std::uint16_t m_super = 0;
    std::uint16_t m_numLock = 0;

    std::vector<Registration> m_registrations;
    std::map<Owner, Handlers> m_handlers;
    // Keys whose press was delivered and whose release has not come yet.
    std::map<std::uint8_t, std::pair<Owner, std::uint32_t>> m_down;
};

} // namespace Platform::X11
