#include "Platform/X11/XcbSupport.h"

#include <cstring>

namespace Platform::X11 {

std::optional<XcbScreenConnection> connectToScreen(const QByteArray& display)
{
    XcbScreenConnection result;
    result.connection = xcb_connect(display.isEmpty() ? nullptr : display.constData(), &result.screen);
    if (xcb_connection_has_error(result.connection)) {
        xcb_disconnect(result.connection);
        return std::nullopt;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(result.connection));
    for (int i = 0; i < result.screen && it.rem; ++i)
        xcb_screen_next(&it);
    if (!it.rem) {
        xcb_disconnect(result.connection);
        return std::nullopt;
    }
    result.root = it.data->root;
    return result;
}

xcb_atom_t internAtom(xcb_connection_t* connection, const char* name)
{
    const auto cookie = xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    const XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection, cookie, nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

} // namespace Platform::X11
