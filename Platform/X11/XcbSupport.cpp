/*
 * Small blocking helpers over xcb: opening a connection together with its screen, looking up
 * atoms, asking whether a compositor or window manager runs, and sending a client message. The two
 * presence checks build on internAtom, and each awaits its replies in turn. Missing replies come
 * back as an empty or false result.
 */
#include "Platform/X11/XcbSupport.h"

#include <cstring>
#include <string>

namespace Platform::X11 {

// On success the caller owns the connection and must disconnect it; the failing paths do so
// themselves.
std::optional<XcbScreenConnection> connectToScreen(const QByteArray& display)
{
    XcbScreenConnection result;
    result.connection = xcb_connect(display.isEmpty() ? nullptr : display.constData(), &result.screen);
    // xcb_connect returns an object even when connecting fails, and that object must be released
    // too.
    if (xcb_connection_has_error(result.connection)) {
        xcb_disconnect(result.connection);
        return std::nullopt;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(result.connection));
    // The screen number comes from the display name: ":0.1" gives 1 and the loop steps once. If
    // the server has fewer screens, rem reaches 0 and the connection is given up.
    for (int i = 0; i < result.screen && it.rem; ++i)
        xcb_screen_next(&it);
    if (!it.rem) {
        xcb_disconnect(result.connection);
        return std::nullopt;
    }
    result.root = it.data->root;
    // Points into the setup data that the connection owns, so it is valid only until the
    // disconnect.
    result.info = it.data;
    return result;
}

xcb_atom_t internAtom(xcb_connection_t* connection, const char* name)
{
    // The 0 makes the server create an unknown atom, so XCB_ATOM_NONE means the request failed,
    // not that the name is new.
    const auto cookie = xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    const XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection, cookie, nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// A compositor owns a selection named after its screen, such as _NET_WM_CM_S0 for screen 0. The
// atom existing proves nothing; the owner does.
bool compositorPresent(xcb_connection_t* connection, int screen)
{
    const std::string name = "_NET_WM_CM_S" + std::to_string(screen);
    const xcb_atom_t selection = internAtom(connection, name.c_str());
    if (selection == XCB_ATOM_NONE)
        return false;
    const XcbReply<xcb_get_selection_owner_reply_t> reply(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr));
    return reply && reply->owner != XCB_WINDOW_NONE;
}

namespace {

std::optional<xcb_window_t> windowProperty(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property)
{
    // The length of 1 counts 32-bit units, enough for one window id.
    const XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, XCB_ATOM_WINDOW, 0, 1), nullptr));
    // A missing property, or one of another type, still gets a reply, so type, format and size are
    // checked before four bytes are read.
    if (!reply || reply->type != XCB_ATOM_WINDOW || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4)
        return std::nullopt;
    return *static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
}

} // namespace

// The root names a child window, and that window must name itself in the same property. This rules
// out a value left on the root by a window manager that has exited.
bool windowManagerPresent(xcb_connection_t* connection, xcb_window_t root)
{
    const xcb_atom_t check = internAtom(connection, "_NET_SUPPORTING_WM_CHECK");
    if (check == XCB_ATOM_NONE)
        return false;
    const std::optional<xcb_window_t> child = windowProperty(connection, root, check);
    // A window that is gone answers with an error, so no reply.
    return child && *child != XCB_WINDOW_NONE && windowProperty(connection, *child, check) == child;
}

void sendClientMessage(xcb_connection_t* connection, xcb_window_t root, xcb_window_t window, xcb_atom_t type,
                       const std::array<std::uint32_t, 5>& data)
{
    // Zeroed so that unset fields are defined: xcb_send_event sends a full 32 bytes from this
    // address.
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = type;
    for (std::size_t i = 0; i < data.size(); ++i)
        message.data.data32[i] = data[i];
    // Sent to the root with the masks a window manager selects there, while message.window says
    // which window is meant. Nothing is flushed here; that is left to the caller.
    xcb_send_event(connection, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
}

} // namespace Platform::X11
