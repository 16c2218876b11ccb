/*
 * Turns property changes on the root window into desktop switch notifications. The first observer
 * should lead to listen(true), which selects the events and records the current desktop as the
 * baseline. From then on socket activity or a queued call runs processEvents(), which drains the
 * queue, rereads the property and notifies only if the value differs from m_desktop.
 */
#include "Platform/X11/XcbActiveDesktop.h"

#include "Platform/X11/XcbSupport.h"

#include <cstdlib>
#include <cstring>

namespace Platform::X11 {

namespace {

template <class T>
std::unique_ptr<T, void (*)(void*)> reply(T* raw)
{
    return {raw, &std::free};
}

} // namespace

XcbActiveDesktop::XcbActiveDesktop(const QByteArray& display, QObject* parent)
    : QObject(parent), m_x(display, this, [this] { processEvents(); })
{
    if (m_x.connection())
        m_currentDesktopAtom = internAtom(m_x.connection(), "_NET_CURRENT_DESKTOP");
    m_observers.onListening = [this](bool on) { listen(on); };
}

XcbActiveDesktop::~XcbActiveDesktop() = default;

int XcbActiveDesktop::addObserver(std::function<void()> handler)
{
    return m_observers.add(std::move(handler));
}

void XcbActiveDesktop::removeObserver(int id)
{
    m_observers.remove(id);
}

void XcbActiveDesktop::listen(bool on)
{
    if (!m_x.connection())
        return;
    const std::uint32_t mask = on ? XCB_EVENT_MASK_PROPERTY_CHANGE : XCB_EVENT_MASK_NO_EVENT;
    xcb_change_window_attributes(m_x.connection(), m_x.root(), XCB_CW_EVENT_MASK, &mask);
    // The starting point, read after listening began so that no switch falls in between.
    m_desktop = on ? currentDesktop() : std::nullopt;
    scheduleProcessing();
}

void XcbActiveDesktop::scheduleProcessing()
{
    // A reply we waited for may have pulled events into xcb's queue without waking the notifier.
    QMetaObject::invokeMethod(this, &XcbActiveDesktop::processEvents, Qt::QueuedConnection);
}

std::optional<std::uint32_t> XcbActiveDesktop::currentDesktop()
{
    if (!m_currentDesktopAtom)
        return std::nullopt;
    const auto value = reply(xcb_get_property_reply(
        m_x.connection(), xcb_get_property(m_x.connection(), 0, m_x.root(), m_currentDesktopAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr));
    // A missing property comes back with format 0. The length is in bytes, so one 32-bit item
    // gives 4.
    if (!value || value->format != 32 || xcb_get_property_value_length(value.get()) < 4)
        return std::nullopt;
    return *static_cast<const std::uint32_t*>(xcb_get_property_value(value.get()));
}

void XcbActiveDesktop::processEvents()
{
    if (!m_x.connection())
        return;
    bool changed = false;
    while (const auto event = reply(xcb_poll_for_event(m_x.connection()))) {
        // The top bit marks events sent by another client: 0x9c & 0x7f gives 0x1c, which is 28,
        // PropertyNotify.
        if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
            continue;
        const auto& notify = reinterpret_cast<const xcb_property_notify_event_t&>(*event);
        changed = changed || (notify.window == m_x.root() && notify.atom == m_currentDesktopAtom);
    }
    // Polling returns null for an empty queue and for a broken connection alike, so the loop's end
    // alone does not tell which.
    if (!m_x.stillConnected())
        return;
    if (!changed || m_observers.empty())
        return;
    const std::optional<std::uint32_t> desktop = currentDesktop();
    // Waiting for that reply may have queued further events. The repeats end once a pass finds no
    // change.
    scheduleProcessing();
    if (desktop == m_desktop)
        return;
    // Stored before notifying, so a handler that leads back here compares against the new desktop.
    m_desktop = desktop;
    m_observers.notify();
}

} // namespace Platform::X11
