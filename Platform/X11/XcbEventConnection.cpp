/*
 * Opens an xcb connection and has the owner's event loop call back when its socket becomes
 * readable. If connecting fails, the connection and notifier stay unset.
 */
#include "Platform/X11/XcbEventConnection.h"

#include "Platform/X11/XcbSupport.h"

#include <QObject>
#include <QSocketNotifier>

namespace Platform::X11 {

XcbEventConnection::XcbEventConnection(const QByteArray& display, QObject* owner, std::function<void()> readable)
{
    const auto opened = connectToScreen(display);
    if (!opened)
        return;
    m_owned.reset(opened->connection);
    m_connection = m_owned.get();
    m_root = opened->root;
    m_notifier = new QSocketNotifier(xcb_get_file_descriptor(m_connection), QSocketNotifier::Read, owner);
    QObject::connect(m_notifier, &QSocketNotifier::activated, owner, [readable = std::move(readable)] { readable(); });
}

XcbEventConnection::~XcbEventConnection()
{
    // The notifier belongs to the owner and can outlive this object, so it must stop watching the
    // socket first.
    if (m_notifier)
        m_notifier->setEnabled(false);
}

bool XcbEventConnection::stillConnected()
{
    if (!m_connection)
        return false;
    if (!xcb_connection_has_error(m_connection))
        return true;
    // A broken socket can keep reporting itself readable, which would call back endlessly.
    m_notifier->setEnabled(false);
    m_connection = nullptr;
    return false;
}

} // namespace Platform::X11
