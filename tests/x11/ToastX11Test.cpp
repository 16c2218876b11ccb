/*
 * Tests the toast on a real X server: that it leaves the keyboard focus alone, carries the right
 * window manager hints, and passes clicks beside its card to the window below. A full-screen
 * window on a separate xcb connection plays the other application, while xdotool supplies the
 * pointer and its clicks. The fixture maps and focuses that window before it builds the toast
 * controller, and takes things down in the opposite order. The click test runs with and without a
 * compositor, and a last test follows a compositor starting and ending.
 */
#include "Platform/X11/X11WindowRoles.h"
#include "Platform/X11/XcbGlobalPointer.h"
#include "QuickAccess/Toasts/ToastController.h"
#include "QuickAccess/Toasts/ToastPanel.h"
#include "QuickAccess/Toasts/ToastView.h"
#include "common/TestSupport.h"

#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QWindow>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// xcb allocates replies with malloc, so they have to go back through free() rather than delete.
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <class T>
using Reply = std::unique_ptr<T, FreeDeleter>;

// A plain window of our own on the X server, under where the toast shows.
class XTestWindow {
public:
    // Covers the whole screen from the root's origin, so a click that passes through the toast at
    // any point can land here.
    explicit XTestWindow(xcb_connection_t* c) : m_c(c)
    {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        m_root = screen->root;
        m_id = xcb_generate_id(c);
        // Values go in the order of their mask bits: back pixel before event mask.
        const std::uint32_t values[] = {screen->white_pixel,
                                        XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_FOCUS_CHANGE};
        xcb_create_window(c, XCB_COPY_FROM_PARENT, m_id, m_root, 0, 0, screen->width_in_pixels,
                          screen->height_in_pixels, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
        xcb_map_window(c, m_id);
        xcb_flush(c);
    }
    ~XTestWindow()
    {
        // Uses the connection, so the window must be destroyed before the fixture disconnects.
        xcb_destroy_window(m_c, m_id);
        xcb_flush(m_c);
    }
    xcb_window_t id() const { return m_id; }

    // Drains this connection's events while Qt runs; true once a button press reached us.
    bool pollPress()
    {
        // Focus events are selected too and are simply discarded here, which keeps the queue from
        // growing.
        while (xcb_generic_event_t* e = xcb_poll_for_event(m_c)) {
            if ((e->response_type & 0x7F) == XCB_BUTTON_PRESS)
                m_pressed = true;
            std::free(e);
        }
        // Stays true after the first press until forgetPresses() clears it, so a test has to
        // forget old clicks before it looks for a new one.
        return m_pressed;
    }
    bool viewable()
    {
        pollPress();
        const Reply<xcb_get_window_attributes_reply_t> reply(
            xcb_get_window_attributes_reply(m_c, xcb_get_window_attributes(m_c, m_id), nullptr));
        // Viewable means that the window and its ancestors are mapped. A failed reply counts as
        // not viewable, which lets a waiting caller ask again.
        return reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
    }
    void forgetPresses()
    {
        // Reads what is already queued before clearing, or an old press would show up at the next
        // poll.
        pollPress();
        m_pressed = false;
    }

private:
    xcb_connection_t* m_c;
    xcb_window_t m_root = 0;
    xcb_window_t m_id = 0;
    bool m_pressed = false;
};

xcb_window_t focusedWindow(xcb_connection_t* c)
{
    const Reply<xcb_get_input_focus_reply_t> reply(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    // A failed request gives the same answer as no focus at all, which differs from the id of a
    // real window.
    return reply ? reply->focus : xcb_window_t(XCB_WINDOW_NONE);
}

xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    const Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// Reads up to 64 units of 32 bits, that is 256 bytes, whatever the property's type. A missing
// property has format 0 and so comes back as an empty list, like a failed request.
std::vector<std::uint32_t> property32(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property)
{
    const Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 64), nullptr));
    if (!reply || reply->format != 32)
        return {};
    const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    // The length is in bytes: 36 bytes of WM_HINTS make 9 values. They are copied, because the
    // reply is freed on return.
    return {v, v + xcb_get_property_value_length(reply.get()) / 4};
}

bool xdotool(const QStringList& args)
{
    // Blocks until the tool has exited. A tool that cannot start or that crashes gives a negative
    // code, so it counts as failure too.
    return QProcess::execute(QStringLiteral("xdotool"), args) == 0;
}

class ToastOnX11 : public testing::Test {
protected:
    void SetUp() override
    {
        // Skipping leaves the members below null, and TearDown() still runs, so it has to cope
        // with that.
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "no X server reachable: Qt runs " << QGuiApplication::platformName().toStdString();
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            GTEST_SKIP() << "xdotool is not installed";
        m_c = xcb_connect(nullptr, nullptr);
        ASSERT_FALSE(xcb_connection_has_error(m_c));
        m_window = std::make_unique<XTestWindow>(m_c);
        // The server refuses to focus a window that is not viewable yet, so the mapping is awaited
        // before the focus is set.
        ASSERT_TRUE(TestSupport::waitUntil([&] { return m_window->viewable(); }));
        xcb_set_input_focus(m_c, XCB_INPUT_FOCUS_PARENT, m_window->id(), XCB_CURRENT_TIME);
        xcb_flush(m_c);
        // The focus must be known to sit here before a toast shows; otherwise a later check could
        // not tell whether the toast took it.
        ASSERT_TRUE(TestSupport::waitUntil([&] { return focusedWindow(m_c) == m_window->id(); }));

        // The replacements are made before the environment is moved into the controller; the local
        // one is not used afterwards.
        ToastEnvironment env = ToastEnvironment::system();
        env.reduceMotion = [] { return true; };
        env.windowRoles = std::make_shared<Platform::X11::X11WindowRoles>();
        env.pointer = std::make_shared<Platform::X11::XcbGlobalPointer>();
        m_toasts = std::make_unique<ToastController>(std::move(env));
    }

    void TearDown() override
    {
        m_toasts.reset();
        // Carries out any pending deleteLater() now, while the window below and its connection
        // still exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_window.reset();
        if (m_c)
            xcb_disconnect(m_c);
    }

    // Shows a toast and waits until it is on screen and tracking the pointer.
    ToastPanel& showToast()
    {
        ToastContent content;
        content.message = QStringLiteral("Saved");
        content.detail = QStringLiteral("~/Pictures/Shot.png");
        m_toasts->present(content, std::nullopt, false);
        ToastPanel* panel = m_toasts->panel();
        EXPECT_TRUE(panel);
        // Being exposed and being settled are separate conditions, and callers measure and click
        // the panel straight away, so both are awaited.
        EXPECT_TRUE(TestSupport::waitUntil([&] { return panel->windowHandle()->isExposed() && m_toasts->isSettled(); }));
        m_toasts->armCountdown(600.0); // stays for the test
        return *panel;
    }

    xcb_connection_t* m_c = nullptr;
    std::unique_ptr<XTestWindow> m_window;
    std::unique_ptr<ToastController> m_toasts;
};

TEST_F(ToastOnX11, ShowsWithoutTakingTheFocus)
{
    ToastPanel& panel = showToast();
    // A focus change would arrive some time after the window shows. Nothing signals that it did
    // not happen, so the test gives it 200 ms and then handles what came in.
    QThread::msleep(200);
    QCoreApplication::processEvents();
    // The server's view and Qt's view are checked separately, as either could change without the
    // other.
    EXPECT_EQ(focusedWindow(m_c), m_window->id());
    EXPECT_FALSE(panel.isActiveWindow());
    EXPECT_NE(QGuiApplication::focusWindow(), panel.windowHandle());

    const auto id = static_cast<xcb_window_t>(panel.winId());
    const std::vector<std::uint32_t> hints = property32(m_c, id, atom(m_c, "WM_HINTS"));
    ASSERT_GE(hints.size(), 2u);
    // The first word holds flags, and bit 0 says that the input field is filled in. Without it the
    // 0 in the second word would mean nothing.
    EXPECT_TRUE(hints[0] & 1u);
    EXPECT_EQ(hints[1], 0u) << "the panel asks for no input focus";
    const std::vector<std::uint32_t> states = property32(m_c, id, atom(m_c, "_NET_WM_STATE"));
    const auto hasState = [&](const char* state) {
        // The states are a list of atoms in no set order, so each is searched for by its atom
        // instead of by position.
        return std::find(states.begin(), states.end(), atom(m_c, state)) != states.end();
    };
    EXPECT_TRUE(hasState("_NET_WM_STATE_ABOVE"));
    EXPECT_TRUE(hasState("_NET_WM_STATE_SKIP_TASKBAR"));
    // Some window managers say "on every desktop" with the desktop number alone.
    const std::vector<std::uint32_t> desktop = property32(m_c, id, atom(m_c, "_NET_WM_DESKTOP"));
    EXPECT_TRUE(hasState("_NET_WM_STATE_STICKY") || desktop == std::vector<std::uint32_t>{0xFFFFFFFF});
}

// Run with and without a compositor: without one the panel is cut to the card's shape, with
// one the whole panel is a translucent window and only its input region lets clicks through.
class ToastClickThrough : public ToastOnX11, public testing::WithParamInterface<bool> {
protected:
    void TearDown() override
    {
        // The toast and the window go first, so that they do not see the compositor vanish under
        // them.
        ToastOnX11::TearDown();
        // Without the compositor parameter, or after a skip, the process was never started and
        // there is nothing to end.
        if (m_compositor.state() != QProcess::NotRunning) {
            m_compositor.terminate();
            m_compositor.waitForFinished(3000);
        }
    }
    QProcess m_compositor;
};

TEST_P(ToastClickThrough, ClickOutsideTheCardReachesTheWindowBelowAndTheCardTakesItsOwn)
{
    // After a skip in SetUp() there is no controller or window to work with.
    if (IsSkipped())
        return;
    Platform::X11::X11WindowRoles roles;
    if (GetParam()) {
        if (QStandardPaths::findExecutable(QStringLiteral("xcompmgr")).isEmpty())
            GTEST_SKIP() << "xcompmgr is not installed";
        m_compositor.start(QStringLiteral("xcompmgr"), {});
        ASSERT_TRUE(m_compositor.waitForStarted());
        // A started process is not yet a compositor: it first has to announce itself on the
        // server. The toast is shown after that, so the panel is set up for the right case from
        // the beginning.
        ASSERT_TRUE(TestSupport::waitUntil([&] { return roles.compositorPresent(); }));
    }
    ASSERT_EQ(roles.compositorPresent(), GetParam());
    ToastPanel& panel = showToast();
    ASSERT_EQ(panel.hasCompositor(), GetParam());
    const QRect frame = panel.geometry();
    // The card's frame is relative to the panel, while xdotool aims in screen coordinates, so the
    // panel's position is added.
    const QRectF card = panel.view()->cardFrame().translated(frame.topLeft());
    // Starts with the pointer away from the card and waits until the panel lets the mouse through;
    // a click sent sooner could still hit the panel.
    ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QStringLiteral("5"), QStringLiteral("400")}));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return panel.ignoresMouseEvents(); }, 30000));
    m_window->forgetPresses();

    // In the panel's shadow room, beside the card.
    const QPoint beside(frame.left() + 10, qRound(card.center().y()));
    ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QString::number(beside.x()), QString::number(beside.y()),
                         QStringLiteral("click"), QStringLiteral("1")}));
    EXPECT_TRUE(TestSupport::waitUntil([&] { return m_window->pollPress(); }, 30000));

    // On the card: the toast holds and the click stays with it.
    const QPoint onCard = card.center().toPoint();
    ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QString::number(onCard.x()), QString::number(onCard.y())}));
    // The panel takes the pointer on the card once it is inside: the input region is on the
    // server by then (it is set with a round trip).
    ASSERT_TRUE(TestSupport::waitUntil([&] { return m_toasts->model()->pointerInside(); }, 30000));
    // The click beside the card is still remembered and would make the last check fail.
    m_window->forgetPresses();
    ASSERT_TRUE(xdotool({QStringLiteral("click"), QStringLiteral("1")}));
    // The condition is never true, so this just keeps things running for 500 ms, time enough for a
    // stray click to reach the window below before its absence is checked.
    TestSupport::waitUntil([] { return false; }, 500);
    EXPECT_FALSE(m_window->pollPress());
}

// Bool() yields false and true; the names replace the plain index in the test's name.
INSTANTIATE_TEST_SUITE_P(Compositing, ToastClickThrough, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "withCompositor" : "withoutCompositor");
                         });

TEST(WindowRolesOnX11, SeesACompositorComeAndGo)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "no X server reachable";
    if (QStandardPaths::findExecutable(QStringLiteral("xcompmgr")).isEmpty())
        GTEST_SKIP() << "xcompmgr is not installed";
    Platform::X11::X11WindowRoles roles;
    ASSERT_FALSE(roles.compositorPresent()) << "the test server starts without a compositor";
    // Told of each change, as the surfaces are that follow it.
    QObject watcher;
    std::vector<bool> told;
    // Registered before the compositor starts, so that its arrival is not missed.
    roles.watchCompositor(watcher, [&](bool present) { told.push_back(present); });
    QProcess compositor;
    compositor.start(QStringLiteral("xcompmgr"), {});
    ASSERT_TRUE(compositor.waitForStarted());
    // The state and the notice can arrive at different moments, so both are awaited.
    EXPECT_TRUE(TestSupport::waitUntil([&] { return roles.compositorPresent() && !told.empty(); }, 5000));
    compositor.terminate();
    compositor.waitForFinished(3000);
    // Asks for exactly two notices: a repeated one would make the count 3 and the wait would fail.
    // The comparison below then fixes their order.
    EXPECT_TRUE(TestSupport::waitUntil([&] { return !roles.compositorPresent() && told.size() == 2; }, 5000));
    EXPECT_EQ(told, (std::vector<bool>{true, false}));
}

} // namespace
