/*
 * Turns chords into passive key grabs, and the X events those grabs bring into pressed and
 * released calls on the owners' handlers. Registering goes through add to grab, which fills in the
 * mask and keycodes that ungrab later needs. Events run from processEvents through nextEvent to
 * handleEvent, which notes reported presses in m_down and parks a held-only press in m_hold until
 * endHold settles it. A keymap change merely raises m_regrabPending, so regrabAll runs once the
 * queue is drained. Handlers are called from inside event handling and may change the
 * registrations, so no iterator is used after a delivery.
 */
#include "Platform/X11/XcbGlobalKeys.h"

#include "Platform/X11/XcbSupport.h"

#include "Platform/KeyCodes.h"
#include "Platform/Log.h"


#include <QTimer>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xinput.h>
// The XKB header names a struct member after a C++ keyword.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

#include <algorithm>

namespace Platform::X11 {

namespace {

// The core protocol's error code for a grab refused because another client already holds that
// combination.
constexpr std::uint8_t kBadAccess = 10;

constexpr xcb_keysym_t kAltL = 0xffe9, kAltR = 0xffea, kSuperL = 0xffeb, kSuperR = 0xffec, kNumLock = 0xff7f;

template <class T>
using Reply = std::unique_ptr<T, void (*)(void*)>;

template <class T>
Reply<T> reply(T* raw)
{
    // xcb allocates replies and errors with malloc and leaves freeing them to the caller. A null
    // result is fine, since unique_ptr then skips the deleter.
    return Reply<T>(raw, &std::free);
}

} // namespace

void XcbGlobalKeys::FreeSymbols::operator()(_XCBKeySymbols* symbols) const
{
    xcb_key_symbols_free(symbols);
}

XcbGlobalKeys::XcbGlobalKeys(const QByteArray& display, QObject* parent)
    : QObject(parent), m_x(display, this, [this] { processEvents(); })
{
    if (!m_x.connection())
        return;
    // The symbol table has to exist before readModifierMapping, which looks keysyms up in it.
    m_symbols.reset(xcb_key_symbols_alloc(m_x.connection()));
    enableDetectableAutoRepeat();
    enableRawKeys();
    readModifierMapping();
    m_holdTimer = new QTimer(this);
    m_holdTimer->setSingleShot(true);
    connect(m_holdTimer, &QTimer::timeout, this, [this] { endHold(true); });
}

// The body runs before the members are destroyed, so the connection is still open for these
// requests.
XcbGlobalKeys::~XcbGlobalKeys()
{
    if (!m_x.connection())
        return;
    if (m_hold)
        endHold(false); // never leave the keyboard frozen
    for (const Registration& registration : m_registrations)
        ungrab(registration);
    xcb_flush(m_x.connection());
}

void XcbGlobalKeys::enableRawKeys()
{
    xcb_connection_t* c = m_x.connection();
    const xcb_query_extension_reply_t* xinput = xcb_get_extension_data(c, &xcb_input_id);
    if (!xinput || !xinput->present)
        return;
    // XInput 2 needs a client to announce its version before it makes other requests of it.
    const auto version = reply(xcb_input_xi_query_version_reply(c, xcb_input_xi_query_version(c, 2, 2), nullptr));
    if (!version || version->major_version < 2)
        return;
    // Every device's, not only the master keyboard's: a slave's raw events come while the
    // master is frozen by our grab.
    struct {
        // The library reads the mask words from the memory right after the header, so the two must
        // stay adjacent. The 1 is the mask's length in 32-bit words.
        xcb_input_event_mask_t head;
        std::uint32_t mask;
    } selection{{XCB_INPUT_DEVICE_ALL, 1}, std::uint32_t(XCB_INPUT_XI_EVENT_MASK_RAW_KEY_RELEASE)};
    // A checked request without a reply returns null on success and an error otherwise, so a
    // non-null result means the selection failed. The opcode is stored after that, which lets the
    // press handling take it as proof that raw releases will arrive.
    if (reply(xcb_request_check(c, xcb_input_xi_select_events_checked(c, m_x.root(), 1, &selection.head))))
        return;
    m_xinputOpcode = xinput->major_opcode;
}

void XcbGlobalKeys::enableDetectableAutoRepeat()
{
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(m_x.connection(), &xcb_xkb_id);
    if (!extension || !extension->present)
        return;
    // The server accepts other XKB requests from a client only after this handshake.
    const auto use = reply(xcb_xkb_use_extension_reply(m_x.connection(), xcb_xkb_use_extension(m_x.connection(), 1, 0), nullptr));
    if (!use || !use->supported)
        return;
    const std::uint32_t flag = XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT;
    const auto flags = reply(xcb_xkb_per_client_flags_reply(
        m_x.connection(), xcb_xkb_per_client_flags(m_x.connection(), XCB_XKB_ID_USE_CORE_KBD, flag, flag, 0, 0, 0), nullptr));
    // The flag must be both supported and now set. Otherwise the release branch of handleEvent has
    // to recognise repeats itself.
    m_detectableAutoRepeat = flags && (flags->supported & flag) && (flags->value & flag);

    // A client that speaks XKB hears of keymap changes only through XKB's own events.
    const std::uint16_t events = XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY | XCB_XKB_EVENT_TYPE_MAP_NOTIFY;
    // Just the parts that grab and readModifierMapping depend on: which keysym sits on which key,
    // and which keys are modifiers.
    const std::uint16_t parts = XCB_XKB_MAP_PART_KEY_SYMS | XCB_XKB_MAP_PART_MODIFIER_MAP;
    xcb_xkb_select_events(m_x.connection(), XCB_XKB_ID_USE_CORE_KBD, events, 0, events, parts, parts, nullptr);
    // XKB has a single event number for all its events and tells them apart by xkbType. It is kept
    // even if detectable auto-repeat was refused.
    m_xkbEvent = extension->first_event;
}

void XcbGlobalKeys::readModifierMapping()
{
    // Where Alt, Super and Num Lock sit; the usual places when the map does not say.
    m_alt = XCB_MOD_MASK_1;
    m_super = XCB_MOD_MASK_4;
    m_numLock = XCB_MOD_MASK_2;
    const auto mapping = reply(xcb_get_modifier_mapping_reply(m_x.connection(), xcb_get_modifier_mapping(m_x.connection()), nullptr));
    if (!mapping)
        return;
    // The map is a flat array of eight rows, one per modifier, each keycodes_per_modifier long.
    // With 4 per row, Mod4 is row 6: its keys start at index 24 and its mask is 1 << 6 = 64.
    const xcb_keycode_t* keycodes = xcb_get_modifier_mapping_keycodes(mapping.get());
    const int perModifier = mapping->keycodes_per_modifier;
    bool alt = false, super = false, numLock = false;
    // Shift, Lock and Control (0-2) are fixed; only Mod1-Mod5 move.
    for (int modifier = 3; modifier < 8; ++modifier) {
        for (int k = 0; k < perModifier; ++k) {
            const xcb_keycode_t keycode = keycodes[modifier * perModifier + k];
            // Zero fills the unused places of a row.
            if (keycode == 0)
                continue;
            for (int column = 0; column < 4; ++column) {
                const xcb_keysym_t sym = xcb_key_symbols_get_keysym(m_symbols.get(), keycode, column);
                const auto mask = std::uint16_t(1u << modifier);
                // The first modifier found for each role wins; later rows carrying the same keysym
                // do not replace it.
                if (!alt && (sym == kAltL || sym == kAltR))
                    m_alt = mask, alt = true;
                else if (!super && (sym == kSuperL || sym == kSuperR))
                    m_super = mask, super = true;
                else if (!numLock && sym == kNumLock)
                    m_numLock = mask, numLock = true;
            }
        }
    }
}

// Needs the result of readModifierMapping for option and control. Command with shift gives Control
// | Shift, 4 | 1 = 5, whatever the map says.
std::uint16_t XcbGlobalKeys::xMask(std::uint32_t modifiers) const
{
    std::uint16_t mask = 0;
    if (modifiers & ChordModifier::command)
        mask |= XCB_MOD_MASK_CONTROL;
    if (modifiers & ChordModifier::shift)
        mask |= XCB_MOD_MASK_SHIFT;
    if (modifiers & ChordModifier::option)
        mask |= m_alt;
    if (modifiers & ChordModifier::control)
        mask |= m_super;
    return mask;
}

// A grab matches the modifier state exactly, so a chord grabbed without the lock bits would not
// fire while a lock is on. With Num Lock on Mod2 (16), a chord mask of 5 is grabbed as 5, 7, 21
// and 23.
std::vector<std::uint16_t> XcbGlobalKeys::lockVariants() const
{
    return {0, XCB_MOD_MASK_LOCK, m_numLock, std::uint16_t(XCB_MOD_MASK_LOCK | m_numLock)};
}

// Handlers with neither callback remove the owner's entry; its registrations and their grabs stay
// as they are.
void XcbGlobalKeys::setHandlers(Owner owner, Handlers handlers)
{
    if (!handlers.pressed && !handlers.released)
        m_handlers.erase(owner);
    else
        m_handlers[owner] = std::move(handlers);
}

GlobalKeys::Status XcbGlobalKeys::registerKey(std::uint32_t keyCode, std::uint32_t modifiers, Owner owner, std::uint32_t id)
{
    return add({keyCode, modifiers, owner, id, 0, {}});
}

GlobalKeys::Status XcbGlobalKeys::registerHeldKey(std::uint32_t keyCode, std::uint32_t modifiers, Owner owner,
                                                  std::uint32_t id, int holdMilliseconds)
{
    // A negative time would mark an ordinary key, so -5 becomes 0 and the chord remains held-only.
    return add({keyCode, modifiers, owner, id, 0, {}, std::max(0, holdMilliseconds)});
}

GlobalKeys::Status XcbGlobalKeys::add(Registration registration)
{
    if (!m_x.connection())
        return Status::unavailable;
    // Refuses a repeated owner and id, and also a chord that any owner here already has. The
    // server would not catch the latter, because a second grab by the same client simply overrides
    // the first.
    const bool taken = std::ranges::any_of(m_registrations, [&](const Registration& r) {
        return (r.owner == registration.owner && r.id == registration.id)
            || (r.keyCode == registration.keyCode && r.modifiers == registration.modifiers);
    });
    if (taken)
        return Status::alreadyRegistered;
    const Status status = grab(registration);
    if (status == Status::ok)
        m_registrations.push_back(std::move(registration));
    // Needed after a failure too, since grab has waited for the server either way.
    scheduleProcessing();
    return status;
}

void XcbGlobalKeys::unregisterKey(Owner owner, std::uint32_t id)
{
    const auto it = std::ranges::find_if(m_registrations, [&](const Registration& r) { return r.owner == owner && r.id == id; });
    if (it == m_registrations.end())
        return;
    // The hold is settled while its registration still exists. Ending it with false calls no
    // handler, so the iterator found above stays valid.
    if (m_hold && m_hold->owner == owner && m_hold->id == id)
        endHold(false);
    ungrab(*it);
    xcb_flush(m_x.connection());
    m_registrations.erase(it);
    // If the key is still down, its coming release finds no entry and is not reported for an id
    // that is gone.
    std::erase_if(m_down, [&](const auto& down) { return down.second == std::pair(owner, id); });
}

// Fills in the mask and keycodes under the current keymap, then grabs every keycode with every
// lock variant. It is all or nothing: after one refusal the grabs that succeeded are released
// again and the keycodes are left empty.
GlobalKeys::Status XcbGlobalKeys::grab(Registration& registration)
{
    const KeyCodeEntry* key = findKeyCode(registration.keyCode);
    if (!key)
        return Status::unknownKey;
    registration.mask = xMask(registration.modifiers);
    registration.keycodes.clear();
    // One keysym can sit on several keys, and a keycode may be listed more than once. The list
    // ends with XCB_NO_SYMBOL.
    if (const auto keycodes = reply(xcb_key_symbols_get_keycode(m_symbols.get(), key->keysym))) {
        for (const xcb_keycode_t* k = keycodes.get(); *k != XCB_NO_SYMBOL; ++k) {
            if (std::ranges::find(registration.keycodes, *k) == registration.keycodes.end())
                registration.keycodes.push_back(*k);
        }
    }
    if (registration.keycodes.empty())
        return Status::unknownKey;

    // A held-only chord freezes the keyboard at its press until we know what it was.
    const std::uint8_t keyboardMode = registration.holdMilliseconds >= 0 ? XCB_GRAB_MODE_SYNC : XCB_GRAB_MODE_ASYNC;
    // The requests are all sent before the first check, so the waiting is not repeated for each
    // one. Two keycodes make 2 x 4 = 8 requests.
    std::vector<xcb_void_cookie_t> cookies;
    for (const std::uint8_t keycode : registration.keycodes) {
        for (const std::uint16_t variant : lockVariants()) {
            cookies.push_back(xcb_grab_key_checked(m_x.connection(), 1, m_x.root(), std::uint16_t(registration.mask | variant), keycode,
                XCB_GRAB_MODE_ASYNC, keyboardMode));
        }
    }
    Status status = Status::ok;
    // Each cookie is checked even after a failure so that no error is left unread; the first error
    // decides the status.
    for (const xcb_void_cookie_t cookie : cookies) {
        if (const auto error = reply(xcb_request_check(m_x.connection(), cookie)); error && status == Status::ok)
            status = error->error_code == kBadAccess ? Status::heldElsewhere : Status::unknownKey;
    }
    if (status != Status::ok) {
        // Only our own grabs are released; the other client keeps its own.
        ungrab(registration);
        xcb_flush(m_x.connection());
        registration.keycodes.clear();
    }
    return status;
}

// Works from the stored mask and keycodes and the present m_numLock, so it must run before any of
// them is replaced. The requests are unchecked and need a flush from the caller.
void XcbGlobalKeys::ungrab(const Registration& registration)
{
    for (const std::uint8_t keycode : registration.keycodes) {
        for (const std::uint16_t variant : lockVariants())
            xcb_ungrab_key(m_x.connection(), keycode, m_x.root(), std::uint16_t(registration.mask | variant));
    }
}

// The order matters: old grabs go while m_numLock and the masks still describe them, then the
// modifiers are read, then the chords are grabbed anew. A chord that fails stays registered
// without keycodes, so the next keymap change tries it again.
void XcbGlobalKeys::regrabAll()
{
    m_regrabPending = false;
    // The table caches the keymap it was made under, so a new one is needed to see the change.
    m_symbols.reset(xcb_key_symbols_alloc(m_x.connection()));
    if (m_hold)
        endHold(false);
    for (Registration& registration : m_registrations)
        ungrab(registration);
    xcb_flush(m_x.connection());
    readModifierMapping();
    m_down.clear();
    for (Registration& registration : m_registrations) {
        if (grab(registration) != Status::ok) {
            Platform::logFailure(QStringLiteral("Morvex: could not grab key ") + QString::number(registration.keyCode)
                + QStringLiteral(" again after a keyboard change"));
        }
    }
}

void XcbGlobalKeys::scheduleProcessing()
{
    // Replies we waited for may have pulled events into xcb's queue without waking the
    // socket notifier.
    if (m_processingScheduled)
        return;
    m_processingScheduled = true;
    QMetaObject::invokeMethod(this, &XcbGlobalKeys::processEvents, Qt::QueuedConnection);
}

XcbGlobalKeys::Event XcbGlobalKeys::nextEvent()
{
    // The event that the release branch looked ahead at goes first, which keeps the server's
    // order. Moving it out leaves m_pending null.
    if (m_pending)
        return std::move(m_pending);
    return Event(xcb_poll_for_event(m_x.connection()), &std::free);
}

void XcbGlobalKeys::processEvents()
{
    m_processingScheduled = false;
    if (!m_x.connection())
        return;
    // Runs until nothing is queued, because the socket notifier reports new data on the socket,
    // not events xcb has already read.
    while (Event event = nextEvent())
        handleEvent(*event);
    // One re-grab for a burst of keymap changes.
    if (m_regrabPending && !xcb_connection_has_error(m_x.connection())) {
        regrabAll();
        // Re-grabbing waits for replies, which may have queued further events.
        scheduleProcessing();
    }
    if (!m_x.stillConnected()) {
        Platform::logFailure(QStringLiteral("Morvex: the X connection for global keys was lost"));
        m_registrations.clear();
        m_down.clear();
    }
}

void XcbGlobalKeys::handleEvent(xcb_generic_event_t& event)
{
    // The mask drops the top bit, which marks events sent by another client.
    if (m_xkbEvent && (event.response_type & 0x7f) == m_xkbEvent) {
        const auto type = reinterpret_cast<const xcb_xkb_map_notify_event_t&>(event).xkbType;
        if (type == XCB_XKB_MAP_NOTIFY || type == XCB_XKB_NEW_KEYBOARD_NOTIFY)
            m_regrabPending = true;
        return;
    }
    switch (event.response_type & 0x7f) {
    case XCB_KEY_PRESS: {
        const auto& press = reinterpret_cast<const xcb_key_press_event_t&>(event);
        if (m_down.contains(press.detail))
            return; // auto-repeat of a held key
        // Drops the lock and mouse button bits, which registration masks do not contain. With Alt
        // on Mod1 and Super on Mod4, a state of 21 (Shift, Control and Num Lock on Mod2) becomes
        // 5.
        const std::uint16_t state = press.state & (XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | m_alt | m_super);
        const auto it = std::ranges::find_if(m_registrations, [&](const Registration& r) {
            return r.mask == state && std::ranges::find(r.keycodes, press.detail) != r.keycodes.end();
        });
        if (it == m_registrations.end())
            return;
        if (it->holdMilliseconds >= 0) {
            // Stored before the cases below, since endHold does nothing without a hold.
            m_hold = Hold{press.detail, press.time, it->owner, it->id};
            if (!m_xinputOpcode) {
                endHold(true); // no way to see a release meanwhile: a press is a press
                return;
            }
            // A press the server held back behind an earlier one comes after its own release's
            // raw event: a tap already.
            if (const auto released = m_rawReleases.find(press.detail);
                released != m_rawReleases.end() && released->second >= press.time) {
                // For example, a press stamped 900 is read after a raw release stamped 950. A
                // release stamped 700 belongs to an earlier press and does not count.
                endHold(false);
                return;
            }
            m_holdTimer->start(it->holdMilliseconds);
            return;
        }
        // Noted before the handler runs, so a handler that unregisters the key also removes this
        // entry.
        m_down[press.detail] = {it->owner, it->id};
        deliver(it->owner, it->id, true);
        return;
    }
    case XCB_GE_GENERIC: {
        const auto& ge = reinterpret_cast<const xcb_ge_generic_event_t&>(event);
        if (!m_xinputOpcode || ge.extension != *m_xinputOpcode || ge.event_type != XCB_INPUT_RAW_KEY_RELEASE)
            return;
        const auto& raw = reinterpret_cast<const xcb_input_raw_key_release_event_t&>(event);
        // Raw events come as the keys move, also while the keyboard is frozen.
        const auto keycode = std::uint8_t(raw.detail);
        // Kept even when no hold is active, for a press that is read later.
        m_rawReleases[keycode] = std::max(m_rawReleases[keycode], raw.time);
        // A tap: the key came up before the hold time.
        if (m_hold && keycode == m_hold->keycode && raw.time >= m_hold->time)
            endHold(false);
        return;
    }
    case XCB_KEY_RELEASE: {
        const auto& release = reinterpret_cast<const xcb_key_release_event_t&>(event);
        // Matched by keycode alone, because the modifiers may have been let go before the key.
        const auto it = m_down.find(release.detail);
        if (it == m_down.end())
            return;
        if (!m_detectableAutoRepeat) {
            // Without detectable auto-repeat a repeat is a release and a press at one time.
            m_pending = Event(xcb_poll_for_queued_event(m_x.connection()), &std::free);
            if (m_pending && (m_pending->response_type & 0x7f) == XCB_KEY_PRESS) {
                const auto& next = reinterpret_cast<const xcb_key_press_event_t&>(*m_pending);
                if (next.detail == release.detail && next.time == release.time) {
                    // Dropping both halves leaves the key in m_down. A release at 5000 followed by
                    // a press of the same key at 5000 thus reports nothing.
                    m_pending.reset();
                    return;
                }
            }
        }
        const auto [owner, id] = it->second;
        m_down.erase(it);
        deliver(owner, id, false);
        return;
    }
    case XCB_MAPPING_NOTIFY:
        if (reinterpret_cast<const xcb_mapping_notify_event_t&>(event).request != XCB_MAPPING_POINTER)
            m_regrabPending = true;
        return;
    default:
        return; // errors of unchecked ungrabs and anything else
    }
}

void XcbGlobalKeys::endHold(bool held)
{
    if (!m_hold)
        return;
    // Cleared before anything else, so a handler called below finds no hold in progress.
    const Hold hold = *std::exchange(m_hold, std::nullopt);
    // Stops the timer when a tap or an unregistration ends the hold first; otherwise it could
    // later cut short the next hold.
    m_holdTimer->stop();
    // Replayed, the press goes where it would have gone without our grab, and what the server
    // queued behind it follows; let go asynchronously, the grab stays ours until the release.
    xcb_allow_events(m_x.connection(), held ? XCB_ALLOW_ASYNC_KEYBOARD : XCB_ALLOW_REPLAY_KEYBOARD, hold.time);
    // No reply is awaited, so without the flush the keyboard could stay frozen while the request
    // sits in the output buffer.
    xcb_flush(m_x.connection());
    if (!held)
        return;
    m_down[hold.keycode] = {hold.owner, hold.id};
    deliver(hold.owner, hold.id, true);
}

void XcbGlobalKeys::deliver(Owner owner, std::uint32_t id, bool pressed)
{
    const auto it = m_handlers.find(owner);
    if (it == m_handlers.end())
        return;
    // A copy: the handler may replace the owner's handlers or unregister keys.
    const auto handler = pressed ? it->second.pressed : it->second.released;
    if (handler)
        handler(id);
}

} // namespace Platform::X11
