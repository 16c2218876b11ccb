#include "Platform/X11/XcbActiveDesktop.h"

#include "Platform/X11/XcbSupport.h"

#include <QSocketNotifier>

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
    : QObject(parent)
{
    const auto opened = connectToScreen(display);
    if (!opened)
        return;
    m_owned.reset(opened->connection);
    m_connection = m_owned.get();
    m_root = opened->root;
    m_currentDesktopAtom = internAtom(m_connection, "_NET_CURRENT_DESKTOP");
    m_notifier = new QSocketNotifier(xcb_get_file_descriptor(m_connection), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &XcbActiveDesktop::processEvents);
}

// The notifier must let go of the socket before the connection closes it.
XcbActiveDesktop::~XcbActiveDesktop()
{
    if (m_notifier)
        m_notifier->setEnabled(false);
}

int XcbActiveDesktop::addObserver(std::function<void()> handler)
{
    const bool first = m_observers.empty();
    const int id = m_observers.add(std::move(handler));
    if (first)
        listen(true);
    return id;
}

void XcbActiveDesktop::removeObserver(int id)
{
    if (m_observers.remove(id) && m_observers.empty())
        listen(false);
}

void XcbActiveDesktop::listen(bool on)
{
    if (!m_connection)
        return;
    const std::uint32_t mask = on ? XCB_EVENT_MASK_PROPERTY_CHANGE : XCB_EVENT_MASK_NO_EVENT;
    xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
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
        m_connection, xcb_get_property(m_connection, 0, m_root, m_currentDesktopAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr));
    if (!value || value->format != 32 || xcb_get_property_value_length(value.get()) < 4)
        return std::nullopt;
    return *static_cast<const std::uint32_t*>(xcb_get_property_value(value.get()));
}

void XcbActiveDesktop::processEvents()
{
    if (!m_connection)
        return;
    bool changed = false;
    while (const auto event = reply(xcb_poll_for_event(m_connection))) {
        if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
            continue;
        const auto& notify = reinterpret_cast<const xcb_property_notify_event_t&>(*event);
        changed = changed || (notify.window == m_root && notify.atom == m_currentDesktopAtom);
    }
    if (xcb_connection_has_error(m_connection)) {
        m_notifier->setEnabled(false);
        m_connection = nullptr;
        return;
    }
    if (!changed || m_observers.empty())
        return;
    const std::optional<std::uint32_t> desktop = currentDesktop();
    scheduleProcessing();
    if (desktop == m_desktop)
        return;
    m_desktop = desktop;
    m_observers.notify();
}

} // namespace Platform::X11
