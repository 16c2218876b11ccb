#pragma once

// The X side of a benchmark that drives the built program as a user does: one connection that
// shows the desktop picture, presses keys and moves the pointer through XTest, and reads back
// what the program puts on the clipboard.

#include <QByteArray>
#include <QImage>
#include <QtGlobal>

#include <xcb/xcb.h>
#include <xcb/xfixes.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

class BenchDesktop {
public:
    // `pasteTarget`: the clipboard type read back once a new owner takes the clipboard.
    explicit BenchDesktop(const char* pasteTarget) : m_targetName(pasteTarget) {}

    bool connect(const std::string& display)
    {
        m_conn = xcb_connect(display.c_str(), nullptr);
        if (xcb_connection_has_error(m_conn))
            return false;
        m_screen = xcb_setup_roots_iterator(xcb_get_setup(m_conn)).data;
        m_window = xcb_generate_id(m_conn);
        const quint32 events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(m_conn, XCB_COPY_FROM_PARENT, m_window, m_screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
        m_clipboard = atom("CLIPBOARD");
        m_target = atom(m_targetName);
        m_incr = atom("INCR");
        m_property = atom("MORVEX_BENCH_PASTE");
        const xcb_query_extension_reply_t* fixes = xcb_get_extension_data(m_conn, &xcb_xfixes_id);
        if (!fixes || !fixes->present)
            return false;
        m_fixesEvent = fixes->first_event;
        free(xcb_xfixes_query_version_reply(m_conn, xcb_xfixes_query_version(m_conn, 5, 0), nullptr));
        xcb_xfixes_select_selection_input(m_conn, m_window, m_clipboard, XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER);
        return keyCode(0xffe3) && keyCode(0xffe1); // Control_L, Shift_L
    }

    ~BenchDesktop()
    {
        if (m_conn)
            xcb_disconnect(m_conn);
    }

    int fd() const { return xcb_get_file_descriptor(m_conn); }

    // The picture as the root's background, where the desktop keeps it (_XROOTPMAP_ID).
    void showPicture(const QImage& picture)
    {
        const QImage pixels = picture.convertToFormat(QImage::Format_RGB32);
        const xcb_pixmap_t pixmap = xcb_generate_id(m_conn);
        xcb_create_pixmap(m_conn, m_screen->root_depth, pixmap, m_screen->root, quint16(pixels.width()), quint16(pixels.height()));
        const xcb_gcontext_t gc = xcb_generate_id(m_conn);
        xcb_create_gc(m_conn, gc, pixmap, 0, nullptr);
        // Pieces well under the request size limit, whatever the width.
        const int rows = std::max(1, (1 << 18) / std::max(1, int(pixels.bytesPerLine())));
        for (int y = 0; y < pixels.height(); y += rows) {
            const int n = std::min(rows, pixels.height() - y);
            xcb_put_image(m_conn, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, quint16(pixels.width()), quint16(n), 0, qint16(y), 0,
                          m_screen->root_depth, quint32(pixels.bytesPerLine() * n), pixels.constScanLine(y));
        }
        xcb_change_window_attributes(m_conn, m_screen->root, XCB_CW_BACK_PIXMAP, &pixmap);
        xcb_change_property(m_conn, XCB_PROP_MODE_REPLACE, m_screen->root, atom("_XROOTPMAP_ID"), XCB_ATOM_PIXMAP, 32, 1, &pixmap);
        xcb_clear_area(m_conn, 0, m_screen->root, 0, 0, 0, 0);
        xcb_free_gc(m_conn, gc);
        if (m_shown)
            xcb_free_pixmap(m_conn, m_shown);
        m_shown = pixmap;
        sync();
    }

    // Ctrl+Shift and the key of `keysym` (a digit), pressed and released.
    void pressChord(xcb_keysym_t keysym)
    {
        const xcb_keycode_t keys[] = {keyCode(0xffe3), keyCode(0xffe1), keyCode(keysym)};
        for (const xcb_keycode_t key : keys)
            xcb_test_fake_input(m_conn, XCB_KEY_PRESS, key, XCB_CURRENT_TIME, m_screen->root, 0, 0, 0);
        for (int i = 2; i >= 0; --i)
            xcb_test_fake_input(m_conn, XCB_KEY_RELEASE, keys[i], XCB_CURRENT_TIME, m_screen->root, 0, 0, 0);
        xcb_flush(m_conn);
    }

    void movePointer(int x, int y)
    {
        xcb_test_fake_input(m_conn, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, m_screen->root, qint16(x), qint16(y), 0);
        sync();
    }

    void button(bool down)
    {
        xcb_test_fake_input(m_conn, down ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, m_screen->root, 0, 0, 0);
        sync();
    }

    // Whether the window under the pointer is one that bypasses the window manager: with no
    // other windows on the desktop, the program's selection overlay.
    bool overlayUnderPointer()
    {
        xcb_query_pointer_reply_t* pointer = xcb_query_pointer_reply(m_conn, xcb_query_pointer(m_conn, m_screen->root), nullptr);
        const xcb_window_t child = pointer ? pointer->child : XCB_NONE;
        free(pointer);
        if (child == XCB_NONE)
            return false;
        xcb_get_window_attributes_reply_t* attributes =
            xcb_get_window_attributes_reply(m_conn, xcb_get_window_attributes(m_conn, child), nullptr);
        const bool overlay = attributes && attributes->override_redirect && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        free(attributes);
        return overlay;
    }

    // The bench owns the clipboard, so that the next owner is the capture's.
    void takeClipboard()
    {
        xcb_set_selection_owner(m_conn, m_window, m_clipboard, XCB_CURRENT_TIME);
        sync();
        drain();
    }

    // Handles what has come in; true once a new owner's paste has been read in full. `stage`
    // hears "owner" when the clipboard changes hands and "refused" when the paste is refused.
    bool pump(const std::function<void(const char*)>& stage)
    {
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_conn)) {
            const int type = event->response_type & 0x7f;
            if (type == m_fixesEvent + XCB_XFIXES_SELECTION_NOTIFY) {
                const auto* notify = reinterpret_cast<xcb_xfixes_selection_notify_event_t*>(event);
                if (notify->owner != m_window && notify->owner != XCB_NONE) {
                    stage("owner");
                    m_paste.clear();
                    xcb_convert_selection(m_conn, m_window, m_clipboard, m_target, m_property, XCB_CURRENT_TIME);
                    xcb_flush(m_conn);
                }
            } else if (type == XCB_SELECTION_NOTIFY) {
                const auto* notify = reinterpret_cast<xcb_selection_notify_event_t*>(event);
                if (notify->property == XCB_NONE) {
                    stage("refused");
                } else if (readProperty()) {
                    m_pasted = true;
                }
            } else if (type == XCB_PROPERTY_NOTIFY && m_incremental) {
                const auto* notify = reinterpret_cast<xcb_property_notify_event_t*>(event);
                if (notify->atom == m_property && notify->state == XCB_PROPERTY_NEW_VALUE && readProperty())
                    m_pasted = true;
            }
            free(event);
        }
        return std::exchange(m_pasted, false);
    }

    const QByteArray& pasted() const { return m_paste; }

private:
    xcb_atom_t atom(const char* name)
    {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(m_conn, xcb_intern_atom(m_conn, 0, quint16(std::strlen(name)), name), nullptr);
        const xcb_atom_t value = reply ? reply->atom : XCB_NONE;
        free(reply);
        return value;
    }

    xcb_keycode_t keyCode(xcb_keysym_t wanted)
    {
        const xcb_setup_t* setup = xcb_get_setup(m_conn);
        const int count = setup->max_keycode - setup->min_keycode + 1;
        xcb_get_keyboard_mapping_reply_t* map = xcb_get_keyboard_mapping_reply(
            m_conn, xcb_get_keyboard_mapping(m_conn, setup->min_keycode, quint8(count)), nullptr);
        if (!map)
            return 0;
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map);
        xcb_keycode_t found = 0;
        for (int k = 0; k < count && !found; ++k) {
            if (syms[k * map->keysyms_per_keycode] == wanted)
                found = xcb_keycode_t(setup->min_keycode + k);
        }
        free(map);
        return found;
    }

    // Everything asked so far has been done by the server.
    void sync() { free(xcb_get_input_focus_reply(m_conn, xcb_get_input_focus(m_conn), nullptr)); }

    void drain()
    {
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_conn))
            free(event);
    }

    // One piece of the paste; true when it is complete.
    bool readProperty()
    {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            m_conn, xcb_get_property(m_conn, 1, m_window, m_property, XCB_GET_PROPERTY_TYPE_ANY, 0, 0x1fffffff), nullptr);
        if (!reply)
            return false;
        const int length = xcb_get_property_value_length(reply);
        const bool incrementalStart = reply->type == m_incr;
        if (!incrementalStart)
            m_paste.append(static_cast<const char*>(xcb_get_property_value(reply)), length);
        free(reply);
        xcb_flush(m_conn);
        if (incrementalStart) {
            m_incremental = true;
            return false;
        }
        if (m_incremental && length > 0)
            return false;
        m_incremental = false;
        return true;
    }

    const char* m_targetName;
    xcb_connection_t* m_conn = nullptr;
    xcb_screen_t* m_screen = nullptr;
    xcb_window_t m_window = 0;
    xcb_pixmap_t m_shown = 0;
    xcb_atom_t m_clipboard = 0, m_target = 0, m_incr = 0, m_property = 0;
    int m_fixesEvent = 0;
    QByteArray m_paste;
    bool m_incremental = false;
    bool m_pasted = false;
};
