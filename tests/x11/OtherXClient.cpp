/*
 * Acts as a second X client that takes keys and changes the keyboard map over its own connection.
 * Grabs, releases and remaps are checked requests: each method waits for the server's verdict, so
 * the change is in force or refused when it returns. The keycode searches ask for the mapping one
 * keycode at a time. Every method but isConnected needs a connection that was made.
 */
#include "OtherXClient.h"

#include <algorithm>
#include <cstdlib>

namespace {

// xcb allocates replies and errors with malloc, so they are released with free; null is fine.
template <class T>
std::unique_ptr<T, void (*)(void*)> owned(T* reply)
{
    return {reply, &std::free};
}

} // namespace

OtherXClient::OtherXClient(const QByteArray& display)
{
    m_owned.reset(xcb_connect(display.constData(), nullptr));
    // xcb_connect returns an object even when it fails, and that object must be released too.
    // m_connection then stays null, which isConnected reports.
    if (xcb_connection_has_error(m_owned.get())) {
        m_owned.reset();
        return;
    }
    m_connection = m_owned.get();
    m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
}

bool OtherXClient::grabKey(std::uint8_t keycode, std::uint16_t modifiers)
{
    const auto cookie = xcb_grab_key_checked(m_connection, 1, m_root, modifiers, keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    // No error means granted. The server refuses with an access error when another client holds
    // the same key and modifiers.
    return !owned(xcb_request_check(m_connection, cookie));
}

void OtherXClient::ungrabKey(std::uint8_t keycode, std::uint16_t modifiers)
{
    owned(xcb_request_check(m_connection, xcb_ungrab_key_checked(m_connection, keycode, m_root, modifiers)));
}

std::vector<std::uint32_t> OtherXClient::keysymsOf(std::uint8_t keycode)
{
    const auto reply = owned(xcb_get_keyboard_mapping_reply(m_connection, xcb_get_keyboard_mapping(m_connection, keycode, 1), nullptr));
    if (!reply)
        return {};
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply.get());
    return {syms, syms + reply->keysyms_per_keycode};
}

std::optional<std::uint8_t> OtherXClient::keycodeOf(std::uint32_t keysym)
{
    const xcb_setup_t* setup = xcb_get_setup(m_connection);
    // An int, because max_keycode may be 255, where an 8-bit counter would wrap to 0 and never end
    // the loop.
    for (int k = setup->min_keycode; k <= setup->max_keycode; ++k) {
        const auto syms = keysymsOf(std::uint8_t(k));
        if (!syms.empty() && syms.front() == keysym)
            return std::uint8_t(k);
    }
    return std::nullopt;
}

std::optional<std::uint8_t> OtherXClient::unusedKeycode()
{
    const xcb_setup_t* setup = xcb_get_setup(m_connection);
    for (int k = setup->max_keycode; k >= setup->min_keycode; --k) {
        const auto syms = keysymsOf(std::uint8_t(k));
        // Every column has to be 0, so a key with only a shifted symbol counts as used.
        if (std::all_of(syms.begin(), syms.end(), [](std::uint32_t s) { return s == 0; }))
            return std::uint8_t(k);
    }
    return std::nullopt;
}

void OtherXClient::remap(std::uint8_t keycode, std::uint32_t keysym)
{
    // The first two columns are the plain and the shifted symbol, so Shift does not change what
    // the key gives.
    const xcb_keysym_t syms[2] = {keysym, keysym};
    owned(xcb_request_check(m_connection, xcb_change_keyboard_mapping_checked(m_connection, 1, keycode, 2, syms)));
}
