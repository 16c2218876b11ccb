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
struct _XCBKeySymbols;

namespace Platform::X11 {

// System-wide keys as passive key grabs on the root window of an X connection of our own, so
// they work whatever Qt platform plugin runs. Each chord is grabbed with its Caps Lock and
// Num Lock variants; a grab another client holds is reported as heldElsewhere. Detectable
// auto-repeat makes a held key one press and one release; a keymap change re-grabs everything.
// Events are read on the Qt event loop through a socket notifier.
class XcbGlobalKeys : public QObject, public GlobalKeys {
    Q_OBJECT
public:
    // Connects to `display`, or to $DISPLAY when it is empty.
    explicit XcbGlobalKeys(const QByteArray& display = {}, QObject* parent = nullptr);
    ~XcbGlobalKeys() override;

    bool isConnected() const { return m_x.connection() != nullptr; }

    void setHandlers(Owner owner, Handlers handlers) override;
    Status registerKey(std::uint32_t keyCode, std::uint32_t modifiers, Owner owner, std::uint32_t id) override;
    void unregisterKey(Owner owner, std::uint32_t id) override;

private:
    struct Registration {
        std::uint32_t keyCode;
        std::uint32_t modifiers;
        Owner owner;
        std::uint32_t id;
        std::uint16_t mask = 0;
        std::vector<std::uint8_t> keycodes; // grabbed
    };
    struct FreeSymbols {
        void operator()(_XCBKeySymbols* symbols) const;
    };
    using Event = std::unique_ptr<xcb_generic_event_t, void (*)(void*)>;

    void enableDetectableAutoRepeat();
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
