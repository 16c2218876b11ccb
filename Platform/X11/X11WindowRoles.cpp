/*
 * Gives Qt windows roles that Qt does not set here itself: floating, out of the taskbar, kept
 * above, or open to input in part. The public calls write to the window Qt created, through a
 * second connection to the same server, and the writing ones end in sync() so that Qt's later
 * requests find the result. A mapped window's states are requested from the window manager by
 * message; an unmapped one carries them as properties. Since states can be lost while a window is
 * hidden, an event filter on the window writes them again at show. One mutex guards the shared
 * connection, and the filter's callbacks take it themselves.
 */
#include "Platform/X11/X11WindowRoles.h"

#include "Platform/X11/CompositorWatch.h"
#include "Platform/X11/XcbSupport.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QWindow>
#include <QtMath>

#include <xcb/shape.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Platform::X11 {

namespace {

template <class T>
using Reply = XcbReply<T>;

// On another platform plugin winId() is no X window id, and these requests would go to an
// unrelated window or none.
bool qtIsOnX11()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

constexpr std::uint32_t allDesktops = 0xFFFFFFFF;
constexpr std::uint32_t netWmStateRemove = 0;
constexpr std::uint32_t netWmStateAdd = 1;

} // namespace

X11WindowRoles::X11WindowRoles()
{
    const auto opened = connectToScreen();
    if (!opened)
        return;
    m_connection = opened->connection;
    m_screen = opened->screen;
    const xcb_query_extension_reply_t* shape = xcb_get_extension_data(m_connection, &xcb_shape_id);
    // Stays false without a connection or the extension, and setInputRegion() then does nothing.
    m_hasShape = shape && shape->present;
}

X11WindowRoles::~X11WindowRoles()
{
    m_compositorWatch.reset();
    if (m_connection)
        xcb_disconnect(m_connection);
}

xcb_atom_t X11WindowRoles::atom(const char* name) const
{
    return internAtom(m_connection, name);
}

// The server handles one client's requests in order, so the reply to this small query proves that
// the earlier ones are done. The answer itself is dropped.
void X11WindowRoles::sync() const
{
    const Reply<xcb_get_input_focus_reply_t> reply(
        xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
}

// Edits the two focus properties in place, keeping what else Qt stored in them, then floats the
// window like a panel.
void X11WindowRoles::makeFloatingNotice(QWindow& window)
{
    std::lock_guard lock(m_mutex);
    if (!m_connection || !qtIsOnX11())
        return;
    // winId() creates the native window if there is none yet, so the properties have something to
    // sit on.
    const auto id = static_cast<xcb_window_t>(window.winId());

    // Never offered the focus: no input hint, and no take-focus protocol that would let the
    // window manager hand it over anyway.
    {
        const xcb_atom_t wmHints = atom("WM_HINTS");
        const auto cookie = xcb_get_property(m_connection, 0, id, wmHints, wmHints, 0, 9);
        const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(m_connection, cookie, nullptr));
        // Zeroed, so that a missing or short property still gives a full record: of a reply with 5
        // words, 5 are copied and the last 4 stay 0.
        std::uint32_t hints[9] = {};
        if (reply && reply->format == 32) {
            const int n = std::min<int>(9, xcb_get_property_value_length(reply.get()) / 4);
            std::memcpy(hints, xcb_get_property_value(reply.get()), static_cast<std::size_t>(n) * 4);
        }
        // Added to the flags already there, so other hints Qt set, such as the window group, stay
        // valid.
        hints[0] |= 1; // InputHint
        hints[1] = 0;  // input: false
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, id, wmHints, wmHints, 32, 9, hints);
    }
    {
        const xcb_atom_t protocols = atom("WM_PROTOCOLS");
        const xcb_atom_t takeFocus = atom("WM_TAKE_FOCUS");
        const auto cookie = xcb_get_property(m_connection, 0, id, protocols, XCB_ATOM_ATOM, 0, 32);
        const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(m_connection, cookie, nullptr));
        // With no list on the window there is nothing to take out, and none is written.
        if (reply && reply->format == 32) {
            const auto* values = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
            std::vector<xcb_atom_t> kept;
            for (int i = 0; i < xcb_get_property_value_length(reply.get()) / 4; ++i) {
                if (values[i] != takeFocus)
                    kept.push_back(values[i]);
            }
            // Replaces the whole list with the remaining protocols, so a close request still
            // reaches Qt if it was listed.
            xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, id, protocols, XCB_ATOM_ATOM, 32,
                                static_cast<std::uint32_t>(kept.size()), kept.data());
        }
    }

    floatEverywhere(window);
}

// Differs from a notice in leaving the focus properties alone: a panel can still be given the
// keyboard.
void X11WindowRoles::makeFloatingPanel(QWindow& window)
{
    std::lock_guard lock(m_mutex);
    if (!m_connection || !qtIsOnX11())
        return;
    floatEverywhere(window);
}

namespace {

// Writes the floating states again each time the window is about to map: a window manager
// erases them when it lets go of a hidden window, and Qt merges its own into what it finds. And
// asks for them again once it shows, however it came to map (Qt, or our own hiding for a
// capture, which maps it behind Qt's back): a window manager still letting go of it from an
// earlier unmap may erase what was written before, and manage it without them.
class FloatingStatesAtShow : public QObject {
public:
    // The window is the parent, so the filter is deleted with it. Starting from the current
    // exposure keeps a window already on screen from counting as newly shown.
    FloatingStatesAtShow(QWindow& window, std::function<void(QWindow&, bool mapped)> write, QObject& alive)
        : QObject(&window), m_write(std::move(write)), m_alive(&alive), m_exposed(window.isExposed())
    {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* window = static_cast<QWindow*>(watched);
        // Sent before the native window maps.
        if (event->type() == QEvent::Show && m_alive)
            m_write(*window, false);
        // Expose events also arrive for repaints and on hiding, so the write is tied to the step
        // from not exposed to exposed. For the sequence true, true, false, true after a hidden
        // start, it runs at the first and the last.
        if (event->type() == QEvent::Expose) {
            const bool exposed = window->isExposed();
            if (exposed && !m_exposed && m_alive)
                m_write(*window, true);
            m_exposed = exposed;
        }
        // The event is only observed; the window still has to handle it.
        return false;
    }

private:
    std::function<void(QWindow&, bool mapped)> m_write;
    // Becomes null when the roles object goes, which keeps the callback from using its captured
    // pointer.
    QPointer<QObject> m_alive;
    bool m_exposed;
};

} // namespace

// The caller must hold m_mutex, as the first write happens here. The callback locks for itself
// because it runs later, from the window's events, when that lock has been released; the mutex is
// not recursive.
void X11WindowRoles::floatEverywhere(QWindow& window)
{
    if (!window.findChild<FloatingStatesAtShow*>(QString(), Qt::FindDirectChildrenOnly)) {
        new FloatingStatesAtShow(window, [this](QWindow& w, bool mapped) {
            std::lock_guard lock(m_mutex);
            writeFloatingStates(w, mapped);
        }, m_alive);
    }
    writeFloatingStates(window, window.isVisible());
}

// Needs m_mutex held and a live connection. The window manager owns the state list of a mapped
// window, so writing the property directly would not make it act; for an unmapped window it reads
// the property when it takes the window on.
void X11WindowRoles::writeFloatingStates(QWindow& window, bool mapped)
{
    const auto id = static_cast<xcb_window_t>(window.winId());
    const xcb_atom_t states[] = {atom("_NET_WM_STATE_ABOVE"), atom("_NET_WM_STATE_STICKY"),
                                 atom("_NET_WM_STATE_SKIP_TASKBAR"), atom("_NET_WM_STATE_SKIP_PAGER")};
    const xcb_atom_t netWmState = atom("_NET_WM_STATE");
    const xcb_atom_t netWmDesktop = atom("_NET_WM_DESKTOP");
    if (mapped) {
        // A mapped window asks the window manager.
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        auto send = [&](xcb_atom_t type, std::uint32_t a, std::uint32_t b, std::uint32_t c) {
            sendClientMessage(m_connection, screen->root, id, type, {a, b, c, 1 /* from an application */, 0});
        };
        // A state message has room for two states, so the four go out as two messages.
        send(netWmState, netWmStateAdd, states[0], states[1]);
        send(netWmState, netWmStateAdd, states[2], states[3]);
        send(netWmDesktop, allDesktops, 0, 0);
    } else {
        // An unmapped window carries them itself; Qt merges its own states into these on show.
        addUnmappedStates(id, {states[0], states[1], states[2], states[3]});
        // Set as a plain property, which the window manager can read when the window maps.
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, id, netWmDesktop, XCB_ATOM_CARDINAL, 32, 1,
                            &allDesktops);
    }
    sync();
}

// Reads, merges and replaces, so states already present survive and none is entered twice: a
// window listing only STICKY, asked for ABOVE and STICKY, ends with STICKY, ABOVE. The caller
// holds m_mutex, which keeps two such merges from overwriting each other.
void X11WindowRoles::addUnmappedStates(xcb_window_t id, std::initializer_list<xcb_atom_t> states)
{
    const xcb_atom_t netWmState = atom("_NET_WM_STATE");
    std::vector<xcb_atom_t> kept;
    const auto cookie = xcb_get_property(m_connection, 0, id, netWmState, XCB_ATOM_ATOM, 0, 64);
    const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(m_connection, cookie, nullptr));
    if (reply && reply->format == 32) {
        const auto* values = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
        // The length is in bytes and an atom takes four. If the property is absent the list starts
        // empty.
        kept.assign(values, values + xcb_get_property_value_length(reply.get()) / 4);
    }
    for (const xcb_atom_t state : states) {
        if (std::find(kept.begin(), kept.end(), state) == kept.end())
            kept.push_back(state);
    }
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, id, netWmState, XCB_ATOM_ATOM, 32,
                        static_cast<std::uint32_t>(kept.size()), kept.data());
}

// Sets just the two skip states, and just as properties of an unmapped window. No message is sent
// to the window manager, so a window already on screen is left as it is.
void X11WindowRoles::keepOutOfTaskbar(QWindow& window)
{
    std::lock_guard lock(m_mutex);
    if (!m_connection || !qtIsOnX11())
        return;
    // Takes no lock: the direct call below runs under the caller's, and the show callback locks
    // first.
    const auto write = [this](QWindow& w) {
        addUnmappedStates(static_cast<xcb_window_t>(w.winId()), {atom("_NET_WM_STATE_SKIP_TASKBAR"), atom("_NET_WM_STATE_SKIP_PAGER")});
        sync();
    };
    if (!window.findChild<FloatingStatesAtShow*>(QString(), Qt::FindDirectChildrenOnly)) {
        new FloatingStatesAtShow(window, [this, write](QWindow& w, bool mapped) {
            if (mapped)
                return; // carried from before its map
            std::lock_guard lock(m_mutex);
            write(w);
        }, m_alive);
    }
    if (!window.isVisible())
        write(window);
}

// The optional and the region mean different things when empty. Without a region the limit is
// lifted and the window takes input over its whole shape; with an empty region no rectangles are
// sent, and clicks pass through to what lies below.
void X11WindowRoles::setInputRegion(QWindow& window, const std::optional<QRegion>& region)
{
    std::lock_guard lock(m_mutex);
    if (!m_connection || !m_hasShape || !qtIsOnX11())
        return;
    const auto id = static_cast<xcb_window_t>(window.winId());
    if (!region) {
        // Setting the input shape from no pixmap removes it, which is the server's default state.
        xcb_shape_mask(m_connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, id, 0, 0, XCB_PIXMAP_NONE);
    } else {
        const double scale = window.devicePixelRatio();
        std::vector<xcb_rectangle_t> rects;
        for (const QRect& r : *region) {
            // Rounds outwards so that no edge pixel is lost. QRect's right and bottom are
            // inclusive, hence the 1 added before scaling and taken off after. At scale 1.5,
            // columns 1 to 3 become floor(1.5) = 1 to ceil(6) - 1 = 5.
            const QRect device(QPoint(qFloor(r.left() * scale), qFloor(r.top() * scale)),
                               QPoint(qCeil((r.right() + 1) * scale) - 1, qCeil((r.bottom() + 1) * scale) - 1));
            rects.push_back({static_cast<std::int16_t>(device.x()), static_cast<std::int16_t>(device.y()),
                             static_cast<std::uint16_t>(device.width()),
                             static_cast<std::uint16_t>(device.height())});
        }
        // Sent as unsorted, because neighbours rounded outwards may overlap, which the stricter
        // orderings do not allow.
        xcb_shape_rectangles(m_connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED, id, 0,
                             0, static_cast<std::uint32_t>(rects.size()), rects.data());
    }
    sync();
}

// Changes this one state and leaves the others. It follows the same split as the floating states:
// a message for a visible window, a property for a hidden one.
void X11WindowRoles::setKeptAbove(QWindow& window, bool above)
{
    std::lock_guard lock(m_mutex);
    if (!m_connection || !qtIsOnX11())
        return;
    const auto id = static_cast<xcb_window_t>(window.winId());
    const xcb_atom_t netWmState = atom("_NET_WM_STATE");
    const xcb_atom_t aboveState = atom("_NET_WM_STATE_ABOVE");
    if (window.isVisible()) {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        sendClientMessage(m_connection, screen->root, id, netWmState, {above ? netWmStateAdd : netWmStateRemove, aboveState, 0,
                                                                      1 /* from an application */, 0});
    } else {
        // An unmapped window carries its states itself.
        const auto cookie = xcb_get_property(m_connection, 0, id, netWmState, XCB_ATOM_ATOM, 0, 64);
        const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(m_connection, cookie, nullptr));
        std::vector<xcb_atom_t> states;
        if (reply && reply->format == 32) {
            const auto* values = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
            // The state is filtered out in both cases and added back if wanted, so asking twice
            // leaves one entry.
            for (int i = 0; i < xcb_get_property_value_length(reply.get()) / 4; ++i) {
                if (values[i] != aboveState)
                    states.push_back(values[i]);
            }
        }
        if (above)
            states.push_back(aboveState);
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, id, netWmState, XCB_ATOM_ATOM, 32,
                            static_cast<std::uint32_t>(states.size()), states.data());
    }
    sync();
}

// Takes no lock and creates a QObject, so it belongs on the main thread. Later callers share the
// one watch. A callback is dropped when its context is destroyed, and it hears changes only: the
// state at the time of the call has to be asked for.
void X11WindowRoles::watchCompositor(QObject& context, std::function<void(bool present)> changed)
{
    if (!m_connection || !qtIsOnX11())
        return;
    if (!m_compositorWatch)
        m_compositorWatch = std::make_unique<CompositorWatch>();
    QObject::connect(m_compositorWatch.get(), &CompositorWatch::changed, &context, std::move(changed));
}

// Asks the server anew and does not use the watch, so it works before a watch exists and, being
// locked, from other threads.
bool X11WindowRoles::compositorPresent() const
{
    std::lock_guard lock(m_mutex);
    return m_connection && Platform::X11::compositorPresent(m_connection, m_screen);
}

} // namespace Platform::X11
