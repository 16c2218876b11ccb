/*
 * Keeps a yes/no answer to whether a compositing manager owns the screen's selection, and signals
 * when it flips. The constructor names the selection, asks XFixes for its ownership events and
 * takes a first reading without a signal. Later wake-ups go to read(), which empties the event
 * queue and lets update() ask for the owner again.
 */
#include "Platform/X11/CompositorWatch.h"

#include "Platform/X11/XcbSupport.h"

#include <xcb/xfixes.h>

#include <string>

namespace Platform::X11 {

CompositorWatch::CompositorWatch(QObject* parent) : QObject(parent), m_x({}, this, [this] { read(); })
{
    xcb_connection_t* c = m_x.connection();
    if (!c)
        return;
    const auto opened = xcb_setup_roots_iterator(xcb_get_setup(c));
    int screen = 0;
    // The selection is numbered by screen: if the root in use belongs to the second screen, the
    // count stops at 1 and the name is _NET_WM_CM_S1.
    for (auto it = opened; it.rem; xcb_screen_next(&it), ++screen) {
        if (it.data->root == m_x.root())
            break;
    }
    m_selection = internAtom(c, ("_NET_WM_CM_S" + std::to_string(screen)).c_str());
    const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(c, &xcb_xfixes_id);
    if (xfixes && xfixes->present) {
        const XcbReply<xcb_xfixes_query_version_reply_t> version(
            xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 5, 0), nullptr));
        if (version) {
            xcb_xfixes_select_selection_input(c, m_x.root(), m_selection,
                                              XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER
                                                  | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY
                                                  | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
            // Stays empty without a usable XFixes, and read() then frees events without asking for
            // the owner again.
            m_xfixesEvent = xfixes->first_event;
        }
    }
    // Read after the selection is watched: a change in between is not missed.
    const XcbReply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, m_selection), nullptr));
    m_present = owner && owner->owner != XCB_NONE;
    // The reply may have pulled events in without waking the notifier.
    QMetaObject::invokeMethod(this, &CompositorWatch::read, Qt::QueuedConnection);
}

void CompositorWatch::read()
{
    xcb_connection_t* c = m_x.connection();
    if (!c)
        return;
    bool selectionChanged = false;
    while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
        // The top bit marks events sent by another client; with it masked off, 215 and 87 are the
        // same type.
        if (m_xfixesEvent && (event->response_type & 0x7f) == *m_xfixesEvent + XCB_XFIXES_SELECTION_NOTIFY)
            selectionChanged = true;
        std::free(event);
    }
    if (!m_x.stillConnected())
        return;
    if (selectionChanged)
        update();
}

void CompositorWatch::update()
{
    xcb_connection_t* c = m_x.connection();
    const XcbReply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, m_selection), nullptr));
    const bool present = owner && owner->owner != XCB_NONE;
    // One compositor replacing another leaves an owner in place, so no signal goes out.
    if (present == m_present)
        return;
    m_present = present;
    emit changed(present);
}

} // namespace Platform::X11
