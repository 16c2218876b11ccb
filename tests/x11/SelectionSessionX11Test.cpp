/*
 * Drives live selection sessions on a bare X server with synthetic key presses and pointer moves,
 * then compares results and screen pixels with known coloured tiles. The fixture installs the
 * platform services, maps the tiles and creates the controller; a test starts a session, waits for
 * exposed panels, sends input through xdotool and reads what the callback put in results. Input
 * and reactions are asynchronous, so the steps are separated by waits on observable state. The
 * last test needs no session: it changes the desktop property over its own connection and counts
 * what the observers hear.
 */
#include "App/Services/GlobalHotkeyManager.h"
#include "Capture/Selection/SelectionCapture.h"
#include "Capture/Selection/SelectionGeometry.h"
#include "Capture/Selection/SelectionOverlayController.h"
#include "Capture/Selection/SelectionOverlayWindow.h"
#include "ColourTiles.h"
#include "OtherXClient.h"
#include "Platform/ActiveDesktop.h"
#include "Platform/DefaultsStore.h"
#include "Platform/Services.h"
#include "Platform/X11/X11WindowServer.h"
#include "Platform/X11/XcbActiveDesktop.h"
#include "Platform/X11/XcbGlobalKeys.h"
#include "Settings/Preferences.h"
#include "TestWindow.h"
#include "common/TestSupport.h"

#include <QGuiApplication>
#include <QProcess>
#include <QTest>
#include <QWindow>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

using Platform::Rect;

namespace {

// Blocks until the tool exits, without running this process's event loop, so the panels handle the
// resulting input only in a later wait. A tool that fails to start, crashes, exceeds ten seconds
// or returns non-zero gives false.
bool xdotool(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

class SelectionSessionX11 : public testing::Test {
protected:
    // A skip can leave this early, with conn and the pointers still null; TearDown has to cope
    // with that.
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "Qt does not run on an X server here (platform "
                         << qPrintable(QGuiApplication::platformName()) << "); scripts/test provides one";
        const QByteArray display = qgetenv("DISPLAY");
        // Static, so this client stays connected after each fixture has dropped its own
        // connections. An X server resets when its last client leaves, which would discard atoms
        // and root properties.
        static OtherXClient keepAlive(display); // Xvfb must not reset between tests
        conn = xcb_connect(nullptr, nullptr);
        server = std::make_shared<Platform::X11::X11WindowServer>();
        keys = std::make_shared<Platform::X11::XcbGlobalKeys>(display);
        ASSERT_FALSE(xcb_connection_has_error(conn));
        ASSERT_TRUE(server->isConnected() && keys->isConnected());
        if (server->compositorPresent())
            GTEST_SKIP() << "a compositor runs on this display; these checks are for the bare server";
        // The services are installed before the controller is created and before the hotkey
        // manager registers its chords. The fixture keeps its own pointer to the server to query
        // windows and pixels directly.
        Platform::services().install<Platform::WindowServer>(server);
        Platform::services().install<Platform::GlobalKeys>(keys);
        Platform::services().install<Platform::ActiveDesktop>(std::make_shared<Platform::X11::XcbActiveDesktop>(display));
        Preferences::registerDefaults(Platform::services().get<Platform::DefaultsStore>());

        for (int i = 0; i < 4; ++i) {
            tiles.push_back(std::make_unique<TestWindow>(conn, ColourTiles::tile(i), ColourTiles::kColours[i], false));
            tiles.back()->map();
        }
        // Parks the pointer away from the spots the tests drag over, so that a session does not
        // begin with it there.
        ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QStringLiteral("640"), QStringLiteral("600")}));
        controller = std::make_unique<SelectionOverlayController>();
    }

    void TearDown() override
    {
        // The controller goes first, while the services are still installed. The tiles were
        // created on conn, so they must be destroyed before it is disconnected.
        controller.reset();
        tiles.clear();
        Platform::services().uninstall<Platform::GlobalKeys>();
        Platform::services().uninstall<Platform::ActiveDesktop>();
        if (conn)
            xcb_disconnect(conn);
    }

    // The area chord, as the user presses it, starts a session as the capture road does.
    void pressAreaChord(GlobalHotkeyManager& manager)
    {
        manager.setPerformer([this](HotkeyAction action) {
            if (action != HotkeyAction::area)
                return;
            // The callback only appends, so a session that reported twice would leave two entries
            // and fail the size checks. The stills are applied right after the start.
            controller->begin(SelectionMode::area, [this](const SelectionResult& r) { results.append(r); });
            controller->applyFrozenImages();
        });
        manager.setSystemChordSync({});
        manager.registerAll();
        ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+shift+4")}));
        // xdotool returning only means the key was sent. The performer runs once the event loop
        // delivers the chord, hence the wait for a live session.
        ASSERT_TRUE(TestSupport::waitUntil([&] { return controller->isLive(); }));
        waitForPanels();
    }

    // Input sent before the panels are on screen would land on whatever lies beneath, so each test
    // waits here before using the pointer or keys.
    void waitForPanels()
    {
        ASSERT_TRUE(TestSupport::waitUntil([&] {
            const QList<SelectionOverlayWindow*> panels = controller->activeWindows();
            // The emptiness check is needed because all_of is true for an empty list. Exposed is
            // stricter than visible: the window system has to have shown the window.
            return !panels.isEmpty() && std::ranges::all_of(panels, [](SelectionOverlayWindow* w) {
                return w->isVisible() && w->windowHandle() && w->windowHandle()->isExposed();
            });
        }));
        QCoreApplication::processEvents(); // the session keys come on the turn after the start
    }

    bool waitForResult() { return TestSupport::waitUntil([&] { return !results.isEmpty(); }); }

    xcb_connection_t* conn = nullptr;
    std::shared_ptr<Platform::X11::X11WindowServer> server;
    std::shared_ptr<Platform::X11::XcbGlobalKeys> keys;
    std::vector<std::unique_ptr<TestWindow>> tiles;
    std::unique_ptr<SelectionOverlayController> controller;
    QList<SelectionResult> results;
};

// Splits at every single space, so an argument cannot itself contain one, and a doubled space
// would yield an empty argument.
QStringList args(const char* line) { return QString::fromLatin1(line).split(QLatin1Char(' ')); }

} // namespace

TEST_F(SelectionSessionX11, AreaChordThenADragSelectsExactlyThosePixels)
{
    GlobalHotkeyManager manager;
    pressAreaChord(manager);
    const QList<Platform::DisplayInfo> displays = server->displays();
    const double primaryHeight = SelectionGeometry::primaryHeight(displays);
    // Without a compositor the panels cover the screen with its stills: the tiles still show.
    for (const QPoint p : {QPoint(240, 180), QPoint(330, 250)}) {
        const QImage shown = server->rootImage(QRect(p, QSize(1, 1)));
        ASSERT_FALSE(shown.isNull());
        // Setting the alpha bits on the grabbed pixel leaves only the colour to compare, whatever
        // the unused byte of a root image holds.
        EXPECT_EQ(shown.pixel(0, 0) | 0xff000000u, ColourTiles::colourAt(p)) << p.x() << "," << p.y();
    }
    const QWidget* panel = controller->activeWindows().front();
    // The list is read front to back, so its first entry is the topmost window. An empty list
    // gives 0, which matches no real window and fails the comparison.
    const quint32 topmost = [&] {
        const QList<Platform::WindowInfo> windows = server->windows();
        return windows.isEmpty() ? 0u : windows.front().id;
    }();
    EXPECT_EQ(topmost, quint32(panel->winId())) << "the panel is in front of everything";

    // Root (210, 160) to (290, 220): across all four tiles.
    ASSERT_TRUE(xdotool(args("mousemove 210 160 mousedown 1 mousemove 250 190 mousemove 290 220 mouseup 1")));
    ASSERT_TRUE(waitForResult());
    ASSERT_EQ(results.size(), 1);
    // Area results count y upwards from the bottom of the primary display, while xdotool counts
    // down from the top. The lower edge at 220 becomes primaryHeight - 220; on a display 800 high
    // that is 580. The size is 290 - 210 = 80 by 220 - 160 = 60.
    const Rect expected(210, primaryHeight - 220, 80, 60);
    ASSERT_EQ(results.front(), SelectionResult::area(expected));
    EXPECT_FALSE(controller->isLive());
    for (SelectionOverlayWindow* panel : controller->activeWindows())
        EXPECT_FALSE(panel->isVisible());

    const QList<SelectionCapture::FrozenScreen> frozen = controller->takeFrozenScreens();
    EXPECT_EQ(frozen.size(), displays.size()) << "the stills the user saw come with the area";
    // Grabs from the stills handed over by the finished session, the same road a real capture
    // takes, with the area snapped at scale 1 so one point is one pixel.
    const auto grab = SelectionCapture::grab(SelectionGeometry::snapped(expected, 1), displays, frozen);
    ASSERT_TRUE(grab);
    ASSERT_EQ(grab->image.size(), QSize(80, 60));
    // Image pixel (0, 0) is root pixel (210, 160). Comparing each pixel exposes an offset of even
    // one, since the tile borders would shift.
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 80; ++x)
            ASSERT_EQ(grab->image.pixel(x, y) | 0xff000000u, ColourTiles::colourAt(QPoint(210 + x, 160 + y))) << x << "," << y;
}

TEST_F(SelectionSessionX11, EscapeWithTheChordsModifiersCancelsAndFreesTheKeys)
{
    GlobalHotkeyManager manager;
    pressAreaChord(manager);
    // The button stays down, so Escape arrives in the middle of a drag. It is released only after
    // the result is in.
    ASSERT_TRUE(xdotool(args("mousemove 210 160 mousedown 1 mousemove 260 200")));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return controller->currentSelection().has_value(); }));
    ASSERT_TRUE(xdotool(args("key ctrl+shift+Escape")));
    ASSERT_TRUE(waitForResult());
    ASSERT_TRUE(xdotool(args("mouseup 1")));
    // Leaves time for the late button release to be handled; a second result from it would break
    // the size check below.
    QTest::qWait(200);
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results.front(), SelectionResult::cancelled());
    EXPECT_TRUE(controller->takeFrozenScreens().isEmpty()) << "nothing selected";

    // Another program can have Escape, Return and Space again.
    OtherXClient other(qgetenv("DISPLAY"));
    // X grants a passive grab of a key and modifier combination to one client at a time, so a
    // successful grab here shows that the session has let go. Each is released at once.
    for (const std::uint32_t keysym : {0xff1bu, 0xff0du, 0x20u}) {
        const auto keycode = other.keycodeOf(keysym);
        ASSERT_TRUE(keycode);
        EXPECT_TRUE(other.grabKey(*keycode, 0)) << keysym;
        other.ungrabKey(*keycode, 0);
    }
}

TEST_F(SelectionSessionX11, ReturnCommitsTheAreaBeingDragged)
{
    controller->begin(SelectionMode::area, [this](const SelectionResult& r) { results.append(r); });
    waitForPanels();
    const double primaryHeight = SelectionGeometry::primaryHeight(server->displays());
    ASSERT_TRUE(xdotool(args("mousemove 300 200 mousedown 1 mousemove 320 230 mousemove 340 260")));
    // Waits for the last pointer move to be taken in: 340 - 300 = 40 wide, 260 - 200 = 60 high.
    // Pressing the key earlier could commit the smaller area of the intermediate step.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return controller->currentSelection() == Rect(300, primaryHeight - 260, 40, 60); }));
    // The keypad's Enter is the key sent, with the mouse button still held.
    ASSERT_TRUE(xdotool(args("key KP_Enter")));
    ASSERT_TRUE(waitForResult());
    // Releasing the button after the commit must not report the area again.
    ASSERT_TRUE(xdotool(args("mouseup 1")));
    QTest::qWait(200);
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results.front(), SelectionResult::area(Rect(300, primaryHeight - 260, 40, 60)));
}

TEST_F(SelectionSessionX11, SpaceSwitchesToWindowPickingAndAClickPicksTheWindow)
{
    QList<SelectionMode> modes;
    controller->setOnModeChanged([&](SelectionMode mode) { modes.append(mode); });
    controller->begin(SelectionMode::area, [this](const SelectionResult& r) { results.append(r); });
    waitForPanels();
    ASSERT_TRUE(xdotool(args("key space")));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return controller->mode() == SelectionMode::window; }));
    // Exactly one entry: starting in area mode is not reported as a change, and one press of Space
    // switches once.
    EXPECT_EQ(modes, QList{SelectionMode::window});

    // The lower right tile, in top-left global points as the window list has it.
    ASSERT_TRUE(xdotool(args("mousemove 320 250")));
    // The click needs a window already under the pointer, so the hover has to be registered first.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return controller->hoveredWindow().has_value(); }));
    ASSERT_TRUE(xdotool(args("click 1")));
    ASSERT_TRUE(waitForResult());
    ASSERT_EQ(results.size(), 1);
    // Unlike an area result, the window's rectangle keeps its y from the top. The clicked point
    // (320, 250) lies inside x 280 to 360 and y 210 to 270.
    EXPECT_EQ(results.front(), SelectionResult::window(PickableWindow{tiles[3]->id(), Rect(280, 210, 80, 60)}));
}

TEST_F(SelectionSessionX11, ADesktopSwitchRetakesTheStillsUnderThePanels)
{
    controller->begin(SelectionMode::area, [this](const SelectionResult& r) { results.append(r); });
    waitForPanels();
    const QPoint probe(240, 180);
    // Reads one pixel of the screen as displayed, panels included, so it tells which still the
    // panel is painting rather than what the tile holds.
    const auto shown = [&] { return server->rootImage(QRect(probe, QSize(1, 1))).pixel(0, 0) | 0xff000000u; };
    ASSERT_EQ(shown(), ColourTiles::kColours[0]);

    // The screen changes under the panels; they keep showing the still taken at the start.
    const QRgb magenta = qRgb(255, 0, 255);
    tiles[0]->setBackground(magenta);
    // A wait for a condition cannot prove that nothing changes, so a fixed pause gives the repaint
    // time to show through if it were going to.
    QTest::qWait(100);
    EXPECT_EQ(shown(), ColourTiles::kColours[0]);

    xcb_connection_t* wm = conn;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(wm)).data->root;
    static const char kName[] = "_NET_CURRENT_DESKTOP";
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(wm, xcb_intern_atom(wm, 0, quint16(std::strlen(kName)), kName), nullptr);
    ASSERT_TRUE(atom);
    const xcb_atom_t current = atom->atom;
    std::free(atom);
    // Plays the window manager. Asking for the input focus is a round trip: its reply comes only
    // after the server has processed the property change, so the change is in place on return.
    const auto setDesktop = [&](quint32 number) {
        xcb_change_property(wm, XCB_PROP_MODE_REPLACE, root, current, XCB_ATOM_CARDINAL, 32, 1, &number);
        std::free(xcb_get_input_focus_reply(wm, xcb_get_input_focus(wm), nullptr));
    };
    setDesktop(0);
    // Writing 0 and then 1 guarantees a change of value, even if the property was absent or
    // already held one of them.
    setDesktop(1);
    // The outcome is stored rather than asserted, so the property is deleted from the shared root
    // window before a failure is reported.
    const bool retaken = TestSupport::waitUntil([&] { return !controller->frozenScreens().isEmpty() && shown() == magenta; });
    xcb_delete_property(wm, root, current);
    xcb_flush(wm);
    EXPECT_TRUE(retaken) << "the panels do not show the screen as it is after the switch";
    EXPECT_TRUE(controller->isLive());
    EXPECT_EQ(server->windows().front().id, quint32(controller->activeWindows().front()->winId()));
    controller->cancel();
}

TEST(ActiveDesktopX11, ASwitchOfTheCurrentDesktopIsReportedOnce)
{
    const QByteArray display = qgetenv("DISPLAY");
    if (display.isEmpty())
        GTEST_SKIP() << "no X server: DISPLAY is not set";
    static OtherXClient keepAlive(display);
    Platform::X11::XcbActiveDesktop desktop(display);
    if (!desktop.isConnected())
        GTEST_SKIP() << "no X server reachable at " << display.constData();
    xcb_connection_t* conn = xcb_connect(display.constData(), nullptr);
    // Closes the connection on every way out, including the early return of a failed ASSERT.
    const std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> closer(conn, xcb_disconnect);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(conn)).data->root;
    static const char kName[] = "_NET_CURRENT_DESKTOP";
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(conn, xcb_intern_atom(conn, 0, quint16(std::strlen(kName)), kName), nullptr);
    ASSERT_TRUE(atom);
    const xcb_atom_t current = atom->atom;
    std::free(atom);
    // What a window manager does on a switch.
    const auto setDesktop = [&](quint32 number) {
        xcb_change_property(conn, XCB_PROP_MODE_REPLACE, root, current, XCB_ATOM_CARDINAL, 32, 1, &number);
        std::free(xcb_get_input_focus_reply(conn, xcb_get_input_focus(conn), nullptr));
    };
    setDesktop(0);

    const auto desktopNow = [&] {
        xcb_get_property_reply_t* value =
            xcb_get_property_reply(conn, xcb_get_property(conn, 0, root, current, XCB_ATOM_CARDINAL, 0, 1), nullptr);
        // A missing or short value gives ~0u, which is no desktop number used here. The number is
        // copied out before the reply that holds it is freed.
        const quint32 number = value && xcb_get_property_value_length(value) >= 4
            ? *static_cast<const quint32*>(xcb_get_property_value(value))
            : ~0u;
        std::free(value);
        return number;
    };

    // The starting point is read as the observing begins.
    QList<quint32> seen;
    const int id = desktop.addObserver([&] { seen.append(desktopNow()); });
    setDesktop(1);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return seen.size() == 1; }));
    setDesktop(1); // rewritten, not switched
    // Serves as a marker: once 2 has been heard, a report for the rewritten 1 would have come
    // before it. Such a report would make the list three long, for example 1, 1, 2.
    setDesktop(2); // a switch after it, so heard after it
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !seen.isEmpty() && seen.back() == 2; }));
    EXPECT_EQ(seen, (QList<quint32>{1, 2}));

    desktop.removeObserver(id);
    int heardByANewOne = 0;
    const int later = desktop.addObserver([&] { ++heardByANewOne; });
    setDesktop(0);
    // The new observer hearing the switch from 2 to 0 proves that the event was delivered. Only
    // then does an unchanged seen show that the removed observer was left out.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return heardByANewOne == 1; }));
    EXPECT_EQ(seen.size(), 2) << "a removed observer hears no more";
    desktop.removeObserver(later);
    xcb_delete_property(conn, root, current);
    xcb_flush(conn);
}
