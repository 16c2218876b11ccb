/*
 * Tells which process owns the active window and asks the window manager to activate another. A
 * socket notifier drives drainEvents(), which folds waiting property changes into one signal
 * carrying a fresh answer. The queries block for replies, and takeQueuedEvents() follows them to
 * pick up changes read in the meantime. If no connection could be opened, the queries return 0 and
 * activate() returns false.
 */
#include "Platform/X11/X11WindowActivation.h"

#include "Platform/X11/XcbSupport.h"

#include <QSocketNotifier>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

namespace Platform::X11 {

namespace {

template <class T>
using Reply = XcbReply<T>;

constexpr std::uint32_t sourcePager = 2;

// Reads a single 32-bit value. A missing property has format 0 and one of another type comes back
// with no bytes, so both give nullopt.
std::optional<std::uint32_t> cardinalProperty(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type)
{
    const auto cookie = xcb_get_property(c, 0, window, property, type, 0, 1);
    const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(c, cookie, nullptr));
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4)
        return std::nullopt;
    std::uint32_t value = 0;
    std::memcpy(&value, xcb_get_property_value(reply.get()), sizeof value);
    return value;
}

} // namespace

X11WindowActivation::X11WindowActivation(const QByteArray& display, QObject* parent) : WindowActivation(parent)
{
    const auto opened = connectToScreen(display);
    if (!opened)
        return;
    m_connection = opened->connection;
    m_root = opened->root;
    m_activeWindow = atom("_NET_ACTIVE_WINDOW");
    m_pid = atom("_NET_WM_PID");
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
    // Nothing here waits for a reply, so without the flush the event request could sit in the
    // output buffer.
    xcb_flush(m_connection);
    m_notifier = new QSocketNotifier(xcb_get_file_descriptor(m_connection), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &X11WindowActivation::drainEvents);
}

X11WindowActivation::~X11WindowActivation()
{
    if (m_connection)
        xcb_disconnect(m_connection);
}

xcb_atom_t X11WindowActivation::atom(const char* name) const
{
    return internAtom(m_connection, name);
}

// Takes two steps: the root names the active window, then that window's own property gives the
// pid. With no active window, or one that states no pid, the answer is 0.
qint64 X11WindowActivation::activeWindowOwner()
{
    if (!m_connection || !m_root)
        return 0;
    const auto window = cardinalProperty(m_connection, m_root, m_activeWindow, XCB_ATOM_WINDOW);
    const qint64 owner = window && *window != 0
        ? qint64(cardinalProperty(m_connection, *window, m_pid, XCB_ATOM_CARDINAL).value_or(0))
        : 0;
    takeQueuedEvents();
    return owner;
}

WindowId X11WindowActivation::keyboardFocus()
{
    if (!m_connection)
        return 0;
    const Reply<xcb_get_input_focus_reply_t> reply(
        xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    takeQueuedEvents();
    // None and PointerRoot name no window.
    return reply && reply->focus > XCB_INPUT_FOCUS_POINTER_ROOT ? WindowId(reply->focus) : 0;
}

// True means the request was sent; the window manager may still decline it.
bool X11WindowActivation::activate(WindowId window)
{
    if (!m_connection || !m_root || window == 0)
        return false;
    sendClientMessage(m_connection, m_root, window, m_activeWindow, {sourcePager, XCB_CURRENT_TIME, 0, 0, 0});
    xcb_flush(m_connection);
    return true;
}

bool X11WindowActivation::isActiveWindowChange(const xcb_generic_event_t& event) const
{
    // The type is tested before the cast, as other events have no atom at that place.
    return (event.response_type & 0x7f) == XCB_PROPERTY_NOTIFY
        && reinterpret_cast<const xcb_property_notify_event_t&>(event).atom == m_activeWindow;
}

// Events that arrive while a reply is awaited go into xcb's queue, where the socket notifier
// never sees them: after each round trip that queue is read, and a change found there is
// reported on the next turn.
void X11WindowActivation::takeQueuedEvents()
{
    while (xcb_generic_event_t* event = xcb_poll_for_queued_event(m_connection)) {
        const Reply<xcb_generic_event_t> owned(event);
        if (isActiveWindowChange(*event) && !m_changeQueued) {
            m_changeQueued = true;
            // Queued, so a query never emits the signal from inside its caller's call.
            QMetaObject::invokeMethod(this, &X11WindowActivation::drainEvents, Qt::QueuedConnection);
        }
    }
}

void X11WindowActivation::drainEvents()
{
    // Cleared before the final query: a change found during that query can then queue another
    // drain.
    bool activeChanged = std::exchange(m_changeQueued, false);
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
        const Reply<xcb_generic_event_t> owned(event);
        if (isActiveWindowChange(*event))
            activeChanged = true;
    }
    // A broken socket stays readable, so the notifier would fire without end.
    if (xcb_connection_has_error(m_connection)) {
        m_notifier->setEnabled(false);
        return;
    }
    if (activeChanged)
        emit activeWindowOwnerChanged(activeWindowOwner());
}

} // namespace Platform::X11
