/*
 * Checks the X11 window server class against a live X server: displays, pixels, window lists,
 * pointer, concealing and desktop background. The tests set up windows, properties and selections
 * on their own xcb connection, and the object under test reads them over another. Since the server
 * orders requests within a connection but not between two, a setup step has to finish with a round
 * trip before the other side looks. The fixture owns both connections and the windows; properties
 * on the root outlive a window, so they are removed separately.
 */
#include "MorvexProgram.h"
#include "TestWindow.h"

#include "Capture/CaptureEngine.h"
#include "Platform/Services.h"
#include "Platform/X11/X11WindowServer.h"

#include <QFile>
#include <QScopeGuard>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <unistd.h>

using Platform::X11::X11WindowServer;

namespace {

class X11WindowServerTest : public testing::Test {
protected:
    void SetUp() override
    {
        conn = xcb_connect(nullptr, nullptr);
        // Either connection can fail, and both are checked before the root is read, because a
        // failed connection has no setup data to take it from.
        server = std::make_unique<X11WindowServer>();
        if (xcb_connection_has_error(conn) || !server->isConnected())
            GTEST_SKIP() << "no X server reachable on DISPLAY=\"" << qgetenv("DISPLAY").constData()
                         << "\" (scripts/test starts one)";
        root = xcb_setup_roots_iterator(xcb_get_setup(conn)).data->root;
    }
    void TearDown() override
    {
        // Windows send their destroy requests over conn, so they go before it is closed.
        windows.clear();
        server.reset();
        if (conn)
            xcb_disconnect(conn);
    }
    // Returns a window that is not mapped yet. The reference stays valid while more windows are
    // added, since the vector holds pointers and growing it does not move the windows themselves.
    TestWindow& window(const QRect& g, QRgb background, bool overrideRedirect = true)
    {
        windows.push_back(std::make_unique<TestWindow>(conn, g, background, overrideRedirect));
        return *windows.back();
    }
    QImage grab(const QRect& area) { return server->rootImage(area); }
    std::optional<Platform::WindowInfo> listed(quint32 id)
    {
        // Asks for a fresh list at each call, so a result shows the window as it is now and not as
        // it was in an earlier call. No value means that the window is not listed at all, which
        // differs from listed but off screen.
        for (const Platform::WindowInfo& w : server->windows())
            if (w.id == id)
                return w;
        return std::nullopt;
    }

    xcb_connection_t* conn = nullptr;
    quint32 root = 0;
    std::unique_ptr<X11WindowServer> server;
    std::vector<std::unique_ptr<TestWindow>> windows;
};

// Four quadrants and one odd pixel, so any shift or channel swap shows.
QRgb expectedPixel(int x, int y)
{
    // Tested before the quadrants because (5, 7) lies inside the red one. A grab shifted by a
    // single pixel fails here even where the colour around it is uniform.
    if (x == 5 && y == 7)
        return qRgb(0x12, 0x34, 0x56);
    if (y < 24)
        return x < 32 ? qRgb(255, 0, 0) : qRgb(0, 255, 0);
    return x < 32 ? qRgb(0, 0, 255) : qRgb(255, 255, 255);
}

// The window must be mapped and at least 64 x 48, or part of the pattern is lost.
void paintPattern(TestWindow& w)
{
    w.fill(QRect(0, 0, 32, 24), qRgb(255, 0, 0));
    w.fill(QRect(32, 0, 32, 24), qRgb(0, 255, 0));
    w.fill(QRect(0, 24, 32, 24), qRgb(0, 0, 255));
    w.fill(QRect(32, 24, 32, 24), qRgb(255, 255, 255));
    // Painted last, since the red rectangle would cover it.
    w.fill(QRect(5, 7, 1, 1), qRgb(0x12, 0x34, 0x56));
    w.sync();
}

void expectPattern(const QImage& image)
{
    // The size comes first so that the loops stay inside the image. A failed ASSERT leaves this
    // helper but not the calling test; it also stops at the first wrong pixel instead of reporting
    // up to 3072 of them.
    ASSERT_EQ(image.size(), QSize(64, 48));
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ(image.pixel(x, y), expectedPixel(x, y)) << x << "," << y;
}

// Sets a property of the root window for one test and removes it afterwards.
class RootProperty {
public:
    RootProperty(xcb_connection_t* c, quint32 root, const char* name, quint32 type, const std::vector<quint32>& values)
        : m_conn(c), m_root(root)
    {
        xcb_intern_atom_reply_t* reply =
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, quint16(std::strlen(name)), name), nullptr);
        m_atom = reply ? reply->atom : 0;
        std::free(reply);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, root, m_atom, type, 32, quint32(values.size()), values.data());
        // The round trip makes the property visible to the other connection before the constructor
        // returns.
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    }
    ~RootProperty()
    {
        // Deletes the property instead of putting back an earlier value, so it suits properties
        // that the server did not have before the test.
        xcb_delete_property(m_conn, m_root, m_atom);
        std::free(xcb_get_input_focus_reply(m_conn, xcb_get_input_focus(m_conn), nullptr));
    }
    // A copy would delete the property a second time, possibly while the first object still needs
    // it.
    RootProperty(const RootProperty&) = delete;
    RootProperty& operator=(const RootProperty&) = delete;

private:
    xcb_connection_t* m_conn;
    quint32 m_root;
    quint32 m_atom = 0;
};

quint32 internAtom(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, quint16(std::strlen(name)), name), nullptr);
    // 0 stands for a failed request; a name that is merely new gets created.
    const quint32 atom = reply ? reply->atom : 0;
    std::free(reply);
    return atom;
}

} // namespace

TEST(X11WindowServerAccess, DeniedWithoutAServer)
{
    X11WindowServer server(":4093");
    // Without a connection the calls must give empty answers instead of failing: no displays, and
    // a null image for any id.
    EXPECT_FALSE(server.isConnected());
    EXPECT_EQ(server.captureAccess(), Platform::CaptureAccess::denied);
    EXPECT_TRUE(server.displays().isEmpty());
    EXPECT_TRUE(server.displayImage(1).isNull());
    // Installed before the engine is asked, so that its answer about permission rests on a server
    // that denies access.
    Platform::services().install<Platform::WindowServer>(std::make_shared<X11WindowServer>(":4093"));
    EXPECT_FALSE(CaptureEngine::shared().hasPermission());
}

TEST_F(X11WindowServerTest, ListsThePrimaryDisplayAtTheOrigin)
{
    EXPECT_EQ(server->captureAccess(), Platform::CaptureAccess::granted);
    const QList<Platform::DisplayInfo> displays = server->displays();
    ASSERT_FALSE(displays.isEmpty());
    // Counted instead of stopping at the first, so that both no primary display and two of them
    // fail.
    int primaries = 0;
    for (const Platform::DisplayInfo& d : displays) {
        EXPECT_NE(d.id, 0u);
        EXPECT_EQ(d.pixelScale, 1);
        if (!d.primary)
            continue;
        ++primaries;
        EXPECT_EQ(d.frame, Platform::Rect(0, 0, d.nativeGeometry.width(), d.nativeGeometry.height()));
        // The visible part may equal the frame when nothing reserves space, so containment is
        // checked and not a smaller size.
        EXPECT_TRUE(d.frame.contains(d.visibleFrame));
        EXPECT_EQ(server->displayImage(d.id).size(), d.nativeGeometry.size());
    }
    EXPECT_EQ(primaries, 1);
}

// Xvfb's output reports 0 mm; its monitor a size made up from the resolution setting.
TEST_F(X11WindowServerTest, AVirtualDisplayHasNoPhysicalSize)
{
    // A default Size is how an unknown physical size is reported.
    for (const Platform::DisplayInfo& d : server->displays())
        EXPECT_EQ(d.physicalSizeMM, Platform::Size());
}

TEST_F(X11WindowServerTest, ReadsAWindowsPixelsBackExactly)
{
    TestWindow& w = window(QRect(40, 50, 64, 48), qRgb(0, 0, 0));
    w.map();
    paintPattern(w);
    // The window has no border, so its pixel (0, 0) is root pixel (40, 50), and the grab of that
    // area has to match the window's own image.
    expectPattern(grab(QRect(40, 50, 64, 48)));
    expectPattern(server->windowImage(w.id()));

    // The same pixels within a whole-display grab.
    const QImage display = server->displayImage(server->displays().front().id);
    // Window pixel (5, 7) lies at (45, 57) in the display and the last one, (63, 47), at (103,
    // 97). This relies on the first display starting at the root's origin.
    EXPECT_EQ(display.pixel(40 + 5, 50 + 7), qRgb(0x12, 0x34, 0x56));
    EXPECT_EQ(display.pixel(40 + 63, 50 + 47), qRgb(255, 255, 255));
}

TEST_F(X11WindowServerTest, AGrabsPixelsAreItsOwnAndOutliveTheServer)
{
    TestWindow& w = window(QRect(40, 50, 64, 48), qRgb(0, 0, 0));
    w.map();
    paintPattern(w);
    QImage first = grab(QRect(40, 50, 64, 48));
    expectPattern(first);
    const QImage copy = first; // shares them
    // Drops the handle the grab came in; the shared pixels must live on through the copy.
    first = QImage();
    expectPattern(copy);
    QImage painted = copy;
    painted.setPixel(0, 0, qRgb(1, 2, 3)); // a change of one copy is its own
    EXPECT_EQ(copy.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(painted.pixel(0, 0), qRgb(1, 2, 3));

    // Closes the connection the pixels were read over. They would be lost now if the image still
    // pointed into memory that belongs to it.
    server.reset();
    expectPattern(copy);
}

TEST_F(X11WindowServerTest, ListsWindowsFrontToBackWithTheirProperties)
{
    TestWindow& back = window(QRect(10, 10, 30, 20), qRgb(0, 0, 0), false);
    // Created after the other window and therefore above it: a new window goes on top of its
    // siblings, and mapping does not change the order.
    TestWindow& front = window(QRect(20, 15, 30, 20), qRgb(0, 0, 0), false);
    TestWindow& unmapped = window(QRect(20, 15, 30, 20), qRgb(0, 0, 0), false);
    front.setTitle("Morvex front ✓");
    // This process's own id, so that the owner's name can be compared with what the kernel says
    // about the test itself.
    front.setCardinals("_NET_WM_PID", {quint32(getpid())});
    front.setCardinals("_NET_FRAME_EXTENTS", {2, 3, 10, 4}); // left, right, top, bottom
    // Opacity is a fraction of 0xFFFFFFFF, so 0x80000000 is a hair over one half; hence the
    // tolerance below.
    front.setCardinals("_NET_WM_WINDOW_OPACITY", {0x80000000u});
    back.map();
    front.map();

    const QList<Platform::WindowInfo> list = server->windows();
    // -1 marks a window that was not found, so the two checks after the loop fail before the list
    // is indexed.
    qsizetype frontAt = -1, backAt = -1;
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list[i].id == front.id())
            frontAt = i;
        if (list[i].id == back.id())
            backAt = i;
    }
    ASSERT_GE(frontAt, 0);
    ASSERT_GE(backAt, 0);
    EXPECT_LT(frontAt, backAt);

    const Platform::WindowInfo& info = list[frontAt];
    EXPECT_EQ(info.title, QString::fromUtf8("Morvex front ✓"));
    EXPECT_EQ(info.ownerPid, getpid());
    QFile comm("/proc/self/comm");
    ASSERT_TRUE(comm.open(QIODevice::ReadOnly));
    // The kernel ends the name with a newline, which is trimmed off.
    EXPECT_EQ(info.ownerName, QString::fromLocal8Bit(comm.readAll()).trimmed());
    EXPECT_TRUE(info.onScreen);
    EXPECT_NEAR(info.alpha, 0.5, 0.001);
    // The bounds include the frame: x is 20 - 2 = 18, y is 15 - 10 = 5, the width is 30 + 2 + 3 =
    // 35 and the height 20 + 10 + 4 = 34, then converted to global coordinates.
    EXPECT_EQ(info.bounds, server->screenSpace().toGlobal(QRectF(18, 5, 35, 34)));

    // An unmapped window is still listed, marked as off screen.
    const auto hidden = listed(unmapped.id());
    ASSERT_TRUE(hidden);
    EXPECT_FALSE(hidden->onScreen);
}

TEST_F(X11WindowServerTest, ReportsThePointerImageAndLocation)
{
    // With the root as target, the offsets are absolute: the pointer lands on (100, 200) wherever
    // it was. The round trip makes sure it has moved before the other connection asks.
    xcb_warp_pointer(conn, XCB_NONE, root, 0, 0, 0, 0, 100, 200);
    std::free(xcb_get_input_focus_reply(conn, xcb_get_input_focus(conn), nullptr));
    const auto location = server->pointerLocation();
    ASSERT_TRUE(location);
    EXPECT_EQ(*location, server->screenSpace().toGlobal(QPointF(100, 200)));

    const auto pointer = server->pointerImage();
    ASSERT_TRUE(pointer);
    ASSERT_FALSE(pointer->image.isNull());
    // The hot spot is given in the image's own pixels, so it has to fall within its size.
    EXPECT_TRUE(QRectF(0, 0, pointer->image.width(), pointer->image.height())
                    .contains(QPointF(pointer->hotSpot.x, pointer->hotSpot.y)));
    EXPECT_EQ(pointer->image.format(), QImage::Format_ARGB32_Premultiplied);
}

TEST_F(X11WindowServerTest, ConcealedOwnWindowIsAbsentFromAFreshGrab)
{
    TestWindow& backdrop = window(QRect(300, 300, 200, 200), qRgb(0, 200, 0));
    TestWindow& own = window(QRect(350, 350, 40, 40), qRgb(200, 0, 200));
    backdrop.map();
    own.map();
    const QRect spot(360, 360, 1, 1);
    // Proves that the window shows before it is concealed; otherwise its absence later would prove
    // nothing.
    ASSERT_EQ(grab(spot).pixel(0, 0), qRgb(200, 0, 200));

    ASSERT_FALSE(server->compositorPresent());
    const auto how = server->conceal(own.id());
    ASSERT_TRUE(how);
    // With no compositor to make a window transparent, unmapping is the way to take it off the
    // screen.
    EXPECT_EQ(how->method, Platform::ConcealedWindow::Method::unmapped);
    // The grab must wait until the window is gone. The server then repaints the uncovered spot
    // from the backdrop's background colour, with no help from the test.
    server->settle();
    EXPECT_EQ(grab(spot).pixel(0, 0), qRgb(0, 200, 0));
    // Concealing what is not on screen does nothing.
    EXPECT_FALSE(server->conceal(own.id()));

    // Needs the record that conceal() returned, which says how the window was hidden and so how to
    // undo it.
    server->reveal(own.id(), *how);
    server->settle();
    EXPECT_EQ(grab(spot).pixel(0, 0), qRgb(200, 0, 200));
    ASSERT_TRUE(listed(own.id()));
    EXPECT_TRUE(listed(own.id())->onScreen);
}

// A window manager erases the states and desktop of a window it lets go of: a concealed window
// is shown again with those it had.
TEST_F(X11WindowServerTest, ARevealedWindowHasTheStatesAndDesktopItHadWhenConcealed)
{
    TestWindow& own = window(QRect(350, 350, 40, 40), qRgb(200, 0, 200));
    const std::vector<quint32> states = {internAtom(conn, "_NET_WM_STATE_SKIP_TASKBAR"), internAtom(conn, "_NET_WM_STATE_ABOVE")};
    // Written directly because states are atoms, while setCardinals() would store them with the
    // cardinal type.
    xcb_change_property(conn, XCB_PROP_MODE_REPLACE, own.id(), internAtom(conn, "_NET_WM_STATE"), XCB_ATOM_ATOM, 32,
                        quint32(states.size()), states.data());
    own.setCardinals("_NET_WM_DESKTOP", {0xFFFFFFFFu});
    own.map();
    ASSERT_FALSE(server->compositorPresent());
    const auto how = server->conceal(own.id());
    ASSERT_TRUE(how);
    server->settle();
    // Plays the window manager's part: it erases the properties while the window is hidden, so
    // they can come back only from what conceal() recorded.
    for (const char* erased : {"_NET_WM_STATE", "_NET_WM_DESKTOP"})
        xcb_delete_property(conn, own.id(), internAtom(conn, erased));
    // The deletions have to be done before reveal() restores the properties, or a late one would
    // erase them again.
    std::free(xcb_get_input_focus_reply(conn, xcb_get_input_focus(conn), nullptr));

    server->reveal(own.id(), *how);
    server->settle();
    // Compares the whole list, so a state that is missing, extra or out of order fails.
    EXPECT_EQ(X11Tools::values32(conn, own.id(), internAtom(conn, "_NET_WM_STATE")), states);
    EXPECT_EQ(X11Tools::values32(conn, own.id(), internAtom(conn, "_NET_WM_DESKTOP")), std::vector<quint32>{0xFFFFFFFFu});
}

TEST_F(X11WindowServerTest, FollowsTheWindowManagersStackingListAndWorkArea)
{
    // A window manager's check window, named on the root and naming itself.
    TestWindow& manager = window(QRect(0, 0, 1, 1), 0, false);
    manager.setWindowIds("_NET_SUPPORTING_WM_CHECK", {manager.id()});
    const RootProperty check(conn, root, "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW, {manager.id()});
    TestWindow& first = window(QRect(10, 10, 30, 20), 0, false);
    // Created last, so it is really on top of the first. The list below claims the opposite, which
    // shows that the expected order comes from the list and not from the server's own stacking.
    TestWindow& second = window(QRect(20, 15, 30, 20), 0, false);
    first.map();
    second.map();
    // The window manager says the first mapped window is on top (the list runs bottom to top).
    const RootProperty stacking(conn, root, "_NET_CLIENT_LIST_STACKING", XCB_ATOM_WINDOW, {second.id(), first.id()});
    const QList<Platform::WindowInfo> list = server->windows();
    // The manager's window is not in the stacking list, so it must not turn up here.
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].id, first.id());
    EXPECT_EQ(list[1].id, second.id());

    // A panel 30 pixels high along the top of the primary display on desktop 1.
    const QRect native = server->displays().front().nativeGeometry;
    const RootProperty desktop(conn, root, "_NET_CURRENT_DESKTOP", XCB_ATOM_CARDINAL, {1});
    // Four numbers per desktop. Desktop 1 uses the second group, starting at index 1 * 4 = 4; the
    // tiny first group would show up in the result if the wrong desktop were read.
    const RootProperty workArea(conn, root, "_NET_WORKAREA", XCB_ATOM_CARDINAL,
                                {0, 0, 10, 10, 0, 30, quint32(native.width()), quint32(native.height() - 30)});
    for (const Platform::DisplayInfo& d : server->displays()) {
        if (d.primary) {
            EXPECT_EQ(d.frame, Platform::Rect(0, 0, native.width(), native.height()));
            // A panel at the top leaves y at 0 because global y counts up from the bottom: on a
            // display 600 high, rows 30 to 600 become 0 to 570.
            EXPECT_EQ(d.visibleFrame, Platform::Rect(0, 0, native.width(), native.height() - 30));
        }
    }
}

// A window manager that went away leaves its root properties behind; a stacking list that no
// longer names the windows on the screen must not be believed.
TEST_F(X11WindowServerTest, IgnoresTheRootPropertiesOfAWindowManagerThatIsGone)
{
    // Keeps the id after the window is gone; the reference inside the block must not be used past
    // pop_back().
    quint32 goneCheck = 0;
    {
        TestWindow& manager = window(QRect(0, 0, 1, 1), 0, false);
        goneCheck = manager.id();
        windows.pop_back(); // destroyed
    }
    const RootProperty check(conn, root, "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW, {goneCheck});
    // The list names just the dead window, so trusting it would hide the one mapped below.
    const RootProperty stacking(conn, root, "_NET_CLIENT_LIST_STACKING", XCB_ATOM_WINDOW, {goneCheck});
    TestWindow& shown = window(QRect(10, 10, 30, 20), 0, false);
    shown.map();

    const QList<Platform::WindowInfo> list = server->windows();
    // Looks for the window instead of counting, since other windows may be on the server.
    EXPECT_TRUE(std::any_of(list.begin(), list.end(), [&](const Platform::WindowInfo& w) { return w.id == shown.id(); }));
}

TEST_F(X11WindowServerTest, UnderACompositorConcealsByOpacityAndRestoresIt)
{
    // Stand in for a compositor by owning its selection.
    TestWindow& owner = window(QRect(0, 0, 1, 1), 0);
    // A compositor is recognised by who owns this selection, where S0 stands for screen 0. Nothing
    // is composited here, so the test reads the opacity properties and not pixels.
    xcb_set_selection_owner(conn, owner.id(), internAtom(conn, "_NET_WM_CM_S0"), XCB_CURRENT_TIME);
    owner.sync();
    ASSERT_TRUE(server->compositorPresent());

    TestWindow& plain = window(QRect(10, 10, 20, 20), 0);
    TestWindow& faded = window(QRect(40, 10, 20, 20), 0);
    // The two windows cover both ways back: one had no opacity property, the other had its own
    // value, three quarters opaque.
    faded.setCardinals("_NET_WM_WINDOW_OPACITY", {0xc0000000u});
    plain.map();
    faded.map();

    const auto plainHow = server->conceal(plain.id());
    const auto fadedHow = server->conceal(faded.id());
    ASSERT_TRUE(plainHow);
    ASSERT_TRUE(fadedHow);
    EXPECT_EQ(plainHow->method, Platform::ConcealedWindow::Method::transparent);
    const quint32 opacity = internAtom(conn, "_NET_WM_WINDOW_OPACITY");
    server->settle();
    // Concealing writes a zero opacity to both, whatever they had before.
    EXPECT_EQ(X11Tools::values32(conn, plain.id(), opacity), std::vector<quint32>{0u});
    EXPECT_EQ(X11Tools::values32(conn, faded.id(), opacity), std::vector<quint32>{0u});

    server->reveal(plain.id(), *plainHow);
    server->reveal(faded.id(), *fadedHow);
    // What it asked of the X server is done once a round trip on its connection is.
    server->settle();
    // The property must be gone again, not set to fully opaque, since the window did not have one.
    EXPECT_TRUE(X11Tools::values32(conn, plain.id(), opacity).empty());
    EXPECT_EQ(X11Tools::values32(conn, faded.id(), opacity), std::vector<quint32>{0xc0000000u});

    // Destroying the owner makes the server release the selection. This ends every other window of
    // the test as well, so it comes last.
    windows.clear(); // the selection goes with its owner
    EXPECT_FALSE(server->compositorPresent());
}

TEST(X11TwoDisplays, ListsBothXineramaHeadsWithTheirFrames)
{
    const QByteArray name = qgetenv("MORVEX_X11_TWO_DISPLAYS");
    // An unset variable and an empty one are treated alike: the test is skipped. A name that is
    // set but cannot be reached is a failure.
    if (name.isEmpty())
        GTEST_SKIP() << "no two-display X server (scripts/test starts Xephyr and names it in MORVEX_X11_TWO_DISPLAYS)";
    X11WindowServer server(name);
    ASSERT_TRUE(server.isConnected()) << "MORVEX_X11_TWO_DISPLAYS names " << name.constData() << ", which is not reachable";
    const QList<Platform::DisplayInfo> displays = server.displays();
    ASSERT_EQ(displays.size(), 2);
    EXPECT_TRUE(displays[0].primary);
    EXPECT_FALSE(displays[1].primary);
    // The heads lie side by side: the first spans x 0 to 640 and the second starts where it ends.
    EXPECT_EQ(displays[0].frame, Platform::Rect(0, 0, 640, 480));
    EXPECT_EQ(displays[1].frame, Platform::Rect(640, 0, 640, 480));
    EXPECT_NE(displays[0].id, displays[1].id);
    // Asks for the second head, so an image of the whole 1280 pixel wide root would fail.
    EXPECT_EQ(server.displayImage(displays[1].id).size(), QSize(640, 480));
}

TEST_F(X11WindowServerTest, WithoutACompositorAWindowImageIsWhatShowsOfIt)
{
    // With a compositor a window's own pixels can be had even where it is covered, so the
    // expectation below would not hold.
    if (server->compositorPresent())
        GTEST_SKIP() << "a compositor runs on this display";
    TestWindow& target = window(QRect(40, 50, 64, 48), qRgb(0, 0, 0), false);
    target.map();
    paintPattern(target);
    // Reaches from (30, 40) to (50, 60) on the root, so it hides the target's top left 10 x 10
    // pixels. It is created later and therefore lies above.
    TestWindow& cover = window(QRect(30, 40, 20, 20), qRgb(0x80, 0, 0x80));
    cover.map();
    cover.fill(QRect(0, 0, 20, 20), qRgb(0x80, 0, 0x80));
    cover.sync();

    const QImage image = server->windowImage(target.id());
    ASSERT_EQ(image.size(), QSize(64, 48));
    // Target pixel (2, 2) is root pixel (42, 52), inside the cover; (40, 30) is at (80, 80), well
    // clear of it, and shows the white quadrant.
    EXPECT_EQ(image.pixel(2, 2), qRgb(0x80, 0, 0x80)); // under the cover
    EXPECT_EQ(image.pixel(40, 30), qRgb(255, 255, 255));
}

TEST_F(X11WindowServerTest, DesktopBackgroundIsTheRootPixmapOfTheDisplay)
{
    // 13 is the length of the name, which xcb takes without a terminating zero.
    xcb_intern_atom_reply_t* named = xcb_intern_atom_reply(conn, xcb_intern_atom(conn, 0, 13, "_XROOTPMAP_ID"), nullptr);
    ASSERT_TRUE(named);
    const quint32 property = named->atom;
    free(named);
    // Runs on a failed ASSERT too, so the property does not stay on the root for the next test. It
    // fires when the test body ends, while conn is still open.
    const auto restore = qScopeGuard([&] {
        xcb_delete_property(conn, root, property);
        xcb_flush(conn);
    });
    const Platform::DisplayInfo display = server->displays().front();
    // Without the property there is no background to report, and the answer is a null image.
    EXPECT_TRUE(server->desktopBackground(display.id).isNull());

    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(conn)).data;
    const quint32 pixmap = xcb_generate_id(conn);
    // Has the root's depth and size, as the graphics context and the picture check below rely on
    // both.
    xcb_create_pixmap(conn, screen->root_depth, pixmap, root, screen->width_in_pixels, screen->height_in_pixels);
    const quint32 gc = xcb_generate_id(conn);
    const quint32 colour = 0x3366cc;
    xcb_create_gc(conn, gc, pixmap, XCB_GC_FOREGROUND, &colour);
    const xcb_rectangle_t all{0, 0, screen->width_in_pixels, screen->height_in_pixels};
    xcb_poly_fill_rectangle(conn, pixmap, gc, 1, &all);
    // The property stores the pixmap's id, so the pixmap has to exist for as long as the
    // background is read.
    xcb_change_property(conn, XCB_PROP_MODE_REPLACE, root, property, XCB_ATOM_PIXMAP, 32, 1, &pixmap);
    free(xcb_get_input_focus_reply(conn, xcb_get_input_focus(conn), nullptr));

    const QImage picture = server->desktopBackground(display.id);
    EXPECT_EQ(picture.size(), display.nativeGeometry.size());
    // On the usual 24-bit visual the pixel 0x3366cc splits into red 0x33, green 0x66 and blue
    // 0xcc, so swapped channels would show.
    EXPECT_EQ(picture.pixel(3, 3), qRgb(0x33, 0x66, 0xcc));
    // An id that belongs to no display gives a null image, even though a background is now set.
    EXPECT_TRUE(server->desktopBackground(display.id + 1000).isNull());
    xcb_free_gc(conn, gc);
    xcb_free_pixmap(conn, pixmap);
}
