/*
 * Draws and watches a bare window through raw xcb requests, with no toolkit in between. Requests
 * queue up on the caller's connection, which this class neither opens nor closes, so the
 * connection has to outlive the window. sync() waits for the server to catch up; fill() and the
 * property setters leave that wait to the caller. Input runs the other way: a watch call selects
 * events, drain() turns queued events into m_pressed and m_typed, and pressed() and typed() read
 * those after draining.
 */
#include "TestWindow.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

TestWindow::TestWindow(xcb_connection_t* connection, const QRect& g, QRgb background, bool overrideRedirect)
    : m_conn(connection)
{
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_conn)).data;
    m_window = xcb_generate_id(m_conn);
    // The values follow the order of their mask bits, lowest first: back pixel, then override
    // redirect. The mask on the colour drops Qt's alpha byte, so 0xff808080 becomes pixel
    // 0x808080.
    const quint32 values[] = {background & 0xffffffu, overrideRedirect ? 1u : 0u};
    xcb_create_window(m_conn, XCB_COPY_FROM_PARENT, m_window, screen->root, qint16(g.x()), qint16(g.y()),
                      quint16(g.width()), quint16(g.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
    m_gc = xcb_generate_id(m_conn);
    xcb_create_gc(m_conn, m_gc, m_window, 0, nullptr);
}

TestWindow::~TestWindow()
{
    xcb_free_gc(m_conn, m_gc);
    xcb_destroy_window(m_conn, m_window);
    // Waits until the window is really gone, so another connection that looks next no longer finds
    // it.
    sync();
}

quint32 TestWindow::atom(const char* name)
{
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(m_conn, xcb_intern_atom(m_conn, 0, quint16(std::strlen(name)), name), nullptr);
    // Interning creates a missing name; 0 stands for a failed request.
    const quint32 value = reply ? reply->atom : 0;
    std::free(reply);
    return value;
}

void TestWindow::setTitle(const QByteArray& utf8Title)
{
    xcb_change_property(m_conn, XCB_PROP_MODE_REPLACE, m_window, atom("_NET_WM_NAME"), atom("UTF8_STRING"), 8,
                        quint32(utf8Title.size()), utf8Title.constData());
}

void TestWindow::setCardinals(const char* property, const std::vector<quint32>& values)
{
    // Format 32 counts elements, not bytes: two values are sent as length 2.
    xcb_change_property(m_conn, XCB_PROP_MODE_REPLACE, m_window, atom(property), XCB_ATOM_CARDINAL, 32,
                        quint32(values.size()), values.data());
}

void TestWindow::setWindowIds(const char* property, const std::vector<quint32>& windows)
{
    xcb_change_property(m_conn, XCB_PROP_MODE_REPLACE, m_window, atom(property), XCB_ATOM_WINDOW, 32,
                        quint32(windows.size()), windows.data());
}

void TestWindow::map()
{
    xcb_map_window(m_conn, m_window);
    sync();
}

// The window has to be mapped first, since the server keeps no drawing for an unmapped one.
void TestWindow::fill(const QRect& area, QRgb colour)
{
    const quint32 foreground = colour & 0xffffffu;
    xcb_change_gc(m_conn, m_gc, XCB_GC_FOREGROUND, &foreground);
    const xcb_rectangle_t r{qint16(area.x()), qint16(area.y()), quint16(area.width()), quint16(area.height())};
    xcb_poly_fill_rectangle(m_conn, m_window, m_gc, 1, &r);
}

void TestWindow::setBackground(QRgb colour)
{
    const quint32 pixel = colour & 0xffffffu;
    xcb_change_window_attributes(m_conn, m_window, XCB_CW_BACK_PIXEL, &pixel);
    // A changed background attribute repaints nothing by itself. Zero width and height stretch the
    // cleared area to the window's far edges.
    xcb_clear_area(m_conn, 0, m_window, 0, 0, 0, 0);
    sync();
}

void TestWindow::sync()
{
    // The server answers a connection's requests in order, so this reply proves the earlier ones
    // are done; its content is not used.
    std::free(xcb_get_input_focus_reply(m_conn, xcb_get_input_focus(m_conn), nullptr));
}

void TestWindow::watchPresses()
{
    const quint32 mask = XCB_EVENT_MASK_BUTTON_PRESS;
    xcb_change_window_attributes(m_conn, m_window, XCB_CW_EVENT_MASK, &mask);
    sync();
}

void TestWindow::drain()
{
    // Polling never blocks. Events of other kinds are freed here too and are lost to anyone else
    // reading this connection.
    while (xcb_generic_event_t* e = xcb_poll_for_event(m_conn)) {
        // The top bit marks an event sent by another client; masking it lets such an event count
        // as well.
        const int type = e->response_type & 0x7F;
        if (type == XCB_BUTTON_PRESS && reinterpret_cast<xcb_button_press_event_t*>(e)->event == m_window)
            m_pressed = true;
        if (type == XCB_KEY_PRESS) {
            // Finds the key's unshifted symbol: with a lowest code of 8 and 7 symbols per key,
            // code 38 gives (38 - 8) * 7 = 210.
            const int index = (reinterpret_cast<xcb_key_press_event_t*>(e)->detail - m_minKeycode) * m_symbolsPerKey;
            const quint32 symbol = index >= 0 && index < int(m_symbols.size()) ? m_symbols[std::size_t(index)] : 0;
            // Printable ASCII symbols have the value of their character; the rest, such as Return,
            // become '?'.
            m_typed.append(symbol >= 0x20 && symbol < 0x7F ? char(symbol) : '?');
        }
        std::free(e);
    }
}

bool TestWindow::pressed()
{
    drain();
    return m_pressed;
}

void TestWindow::watchKeys()
{
    const xcb_setup_t* setup = xcb_get_setup(m_conn);
    m_minKeycode = setup->min_keycode;
    xcb_get_keyboard_mapping_reply_t* mapping = xcb_get_keyboard_mapping_reply(
        m_conn, xcb_get_keyboard_mapping(m_conn, setup->min_keycode, quint8(setup->max_keycode - setup->min_keycode + 1)),
        nullptr);
    if (mapping) {
        const xcb_keysym_t* symbols = xcb_get_keyboard_mapping_keysyms(mapping);
        m_symbols.assign(symbols, symbols + xcb_get_keyboard_mapping_keysyms_length(mapping));
        m_symbolsPerKey = mapping->keysyms_per_keycode;
    }
    std::free(mapping);
    // A new event mask replaces the old one, so presses are selected again to keep watchPresses()
    // working.
    const quint32 mask = XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_BUTTON_PRESS;
    xcb_change_window_attributes(m_conn, m_window, XCB_CW_EVENT_MASK, &mask);
    sync();
}

QByteArray TestWindow::typed()
{
    drain();
    return m_typed;
}

void TestWindow::forgetPresses()
{
    // Draining first keeps a press that is already queued from being counted later.
    pressed();
    m_pressed = false;
}
