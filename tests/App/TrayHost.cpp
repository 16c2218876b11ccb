/*
 * Plays the part of a system tray over a raw xcb connection, so that a test can see an icon ask to
 * be docked. The constructor connects, takes the tray selection with a tiny window that is never
 * mapped, and announces it to the root window's listeners. Polling then picks the dock request out
 * of the event queue by that window and the opcode atom, both fixed during construction.
 */
#include "TrayHost.h"

#include <xcb/xproto.h>

#include <QDeadlineTimer>

#include <cstdlib>
#include <cstring>

namespace {

constexpr std::uint32_t requestDock = 0;

template <typename T>
std::unique_ptr<T, decltype(&std::free)> owned(T* reply)
{
    // xcb hands out replies and events allocated with malloc, so they must be released with free
    // and not with delete.
    return {reply, &std::free};
}

} // namespace

TrayHost::TrayHost(const QByteArray& display)
{
    xcb_connection_t* connection = xcb_connect(display.constData(), nullptr);
    // xcb_connect returns an object even when it fails, and that object must be disconnected too,
    // so it gets its owner before the error check.
    m_connection.reset(connection);
    if (xcb_connection_has_error(connection))
        return;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    m_root = screen->root;
    m_opcode = atom("_NET_SYSTEM_TRAY_OPCODE");
    const xcb_atom_t selection = atom("_NET_SYSTEM_TRAY_S0");

    const xcb_window_t window = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, m_root, -1, -1, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    xcb_set_selection_owner(connection, window, selection, XCB_CURRENT_TIME);
    // Setting the owner gives no answer of its own, so the owner is read back. Any other window
    // here means the selection was not obtained, and m_window stays 0.
    const auto owner = owned(xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr));
    if (!owner || owner->owner != window)
        return;

    xcb_client_message_event_t manager;
    // Clears the padding and the data words not set below, so no stray stack bytes go out with the
    // event.
    std::memset(&manager, 0, sizeof manager);
    manager.response_type = XCB_CLIENT_MESSAGE;
    manager.format = 32;
    manager.window = m_root;
    manager.type = atom("MANAGER");
    manager.data.data32[0] = XCB_CURRENT_TIME;
    manager.data.data32[1] = selection;
    manager.data.data32[2] = window;
    // The mask picks who receives the event: clients that selected StructureNotify on the root,
    // which is where tray icons wait for a new manager.
    xcb_send_event(connection, 0, m_root, XCB_EVENT_MASK_STRUCTURE_NOTIFY, reinterpret_cast<const char*>(&manager));
    xcb_flush(connection);
    // Set last, so isManaging() is true only after ownership was confirmed and the announcement
    // was flushed.
    m_window = window;
}

xcb_atom_t TrayHost::atom(const char* name)
{
    const auto reply = owned(xcb_intern_atom_reply(
        m_connection.get(), xcb_intern_atom(m_connection.get(), 0, std::uint16_t(std::strlen(name)), name), nullptr));
    // Without a reply the result is 0, which is the value X uses for no atom.
    return reply ? reply->atom : 0;
}

std::optional<xcb_window_t> TrayHost::waitForDockRequest(int timeoutMs, const std::function<void()>& idle)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        // Empties the queue before looking at the connection state, so a request that arrived
        // before a disconnect is still found. Events that do not match are dropped.
        while (auto event = owned(xcb_poll_for_event(m_connection.get()))) {
            // The top bit marks events sent by another client with SendEvent, as dock requests
            // are. A client message, type 33, then arrives as 161, and 161 & 0x7F gives 33 again.
            if ((event->response_type & 0x7F) != XCB_CLIENT_MESSAGE)
                continue;
            const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event.get());
            if (message->window == m_window && message->type == m_opcode && message->data.data32[1] == requestDock)
                return message->data.data32[2];
        }
        if (xcb_connection_has_error(m_connection.get()))
            return std::nullopt;
        // Polling does not block, so this callback is where the caller lets its own event loop run
        // and the icon make progress.
        idle();
    }
    return std::nullopt;
}

bool TrayHost::hasTopLevelNamed(const QByteArray& name)
{
    xcb_connection_t* c = m_connection.get();
    const auto tree = owned(xcb_query_tree_reply(c, xcb_query_tree(c, m_root), nullptr));
    if (!tree)
        return false;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        // The length counts units of four bytes, so up to 1024 bytes of the name are read.
        const auto property = owned(xcb_get_property_reply(
            c, xcb_get_property(c, 0, children[i], XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 256), nullptr));
        if (!property)
            continue;
        // The property value carries no terminating zero, so its length has to be passed along.
        const QByteArray value(static_cast<const char*>(xcb_get_property_value(property.get())),
                               xcb_get_property_value_length(property.get()));
        if (value == name)
            return true;
    }
    return false;
}
