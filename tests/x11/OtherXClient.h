#pragma once

#include <xcb/xcb.h>

#include <QByteArray>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

// Another program on the X server: its own connection, for grabs that compete with ours and
// for keyboard-map changes.
class OtherXClient {
public:
    explicit OtherXClient(const QByteArray& display);

    bool isConnected() const { return m_connection != nullptr; }

    // Whether the server granted the passive grab of the key with exactly these modifiers.
    bool grabKey(std::uint8_t keycode, std::uint16_t modifiers);
    void ungrabKey(std::uint8_t keycode, std::uint16_t modifiers);

    // The first keycode carrying the keysym in its first column, and the first keycode that
    // carries nothing at all.
    std::optional<std::uint8_t> keycodeOf(std::uint32_t keysym);
    std::optional<std::uint8_t> unusedKeycode();
    // Makes the keycode carry exactly this keysym (0: nothing); every client is told.
    void remap(std::uint8_t keycode, std::uint32_t keysym);

private:
    struct Disconnect {
        void operator()(xcb_connection_t* c) const { xcb_disconnect(c); }
    };
    std::vector<std::uint32_t> keysymsOf(std::uint8_t keycode);

    std::unique_ptr<xcb_connection_t, Disconnect> m_owned;
    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = 0;
};
