/*
 * Runs the selection overlay, the screen freeze and the list of pickable windows against a live X
 * server and checks the pixels and window ids that come back. The tests use two connections: an
 * X11WindowServer, installed in Platform::services() before the capture code is called, and a
 * plain xcb connection that creates the test windows. Requests on separate connections have no
 * common order, so the pixel tests sync after drawing, before the other side reads. Tests skip
 * when the display does not suit them, for example when a compositor already runs.
 */
#include "DesktopProgram.h"
#include "TestWindow.h"

#include "Capture/Selection/PickableWindow.h"
#include "Capture/Selection/SelectionCapture.h"
#include "Capture/Selection/SelectionGeometry.h"
#include "Capture/Selection/SelectionOverlayView.h"
#include "Capture/Selection/SelectionOverlayWindow.h"
#include "Platform/Services.h"
#include "Platform/X11/X11WindowServer.h"
#include "common/TestSupport.h"

#include <QGuiApplication>
#include <QProcess>
#include <QWindow>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

using Platform::Rect;
using Platform::X11::X11WindowServer;

namespace {

// qRgb sets alpha to 255, so a pixel compared with these constants needs its alpha bits set as
// well.
const QRgb kRed = qRgb(255, 0, 0);
const QRgb kBlue = qRgb(0, 0, 255);

// Four quadrants, so a shifted or flipped image shows.
QRgb quadrant(int x, int y)
{
    // Coordinates are relative to a 64 × 48 window with y down. The two points probed later lie in
    // opposite quadrants: (10, 10) is red and (40, 30) is yellow.
    if (y < 24)
        return x < 32 ? qRgb(255, 0, 0) : qRgb(0, 255, 0);
    return x < 32 ? qRgb(0, 0, 255) : qRgb(255, 255, 0);
}

void paintQuadrants(TestWindow& w)
{
    // Each tile takes its colour from quadrant() at its top left corner, so painting and checking
    // share one definition. Tile (32, 24) is yellow and covers columns 32 to 63 and rows 24 to 47.
    for (int y : {0, 24})
        for (int x : {0, 32})
            w.fill(QRect(x, y, 32, 24), quadrant(x, y));
    w.sync();
}

// The server handles one connection's requests in order, so once this reply arrives the earlier
// ones on c have been processed. Waiting for the reply also flushes them. The caller owns the
// reply, and free accepts the null of a failed connection.
void sync(xcb_connection_t* c) { std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); }

// One overlay per frozen display, shown over its still as a session without a compositor does.
struct ShownOverlays {
    std::vector<std::unique_ptr<SelectionOverlayWindow>> panels;

    void show(const QList<SelectionCapture::FrozenScreen>& frozen, double primaryHeight)
    {
        for (const SelectionCapture::FrozenScreen& still : frozen) {
            auto panel = std::make_unique<SelectionOverlayWindow>();
            // Origin and scale belong to the single display, while primaryHeight is the same for
            // all of them.
            const SelectionOverlayView::Geometry geometry{still.frame.origin, still.scale, primaryHeight};
            auto* view = new SelectionOverlayView(still.frame.size, SelectionMode::area, geometry, false);
            panel->setContentView(view); // the panel owns it
            panel->setFrame(still.frame);
            view->prepareForSession(SelectionMode::area, geometry, false);
            // The still is set before the panel is shown, so the first paint already has it.
            view->setFrozenImage(still.image);
            panel->show();
            panels.push_back(std::move(panel));
        }
    }
    bool exposed() const
    {
        for (const auto& panel : panels) {
            // There is no window handle until the native window exists, so it is tested before it
            // is used.
            if (!panel->windowHandle() || !panel->windowHandle()->isExposed())
                return false;
        }
        // With no panels the loop finds nothing unexposed; this keeps an empty set from passing as
        // shown.
        return !panels.empty();
    }
};

std::optional<QList<SelectionCapture::FrozenScreen>> freezeAll(const QList<Platform::DisplayInfo>& displays)
{
    // Turns the callback into a return value. An empty optional means that no answer came within
    // 10 seconds, which differs from an answer with an empty list.
    std::optional<QList<SelectionCapture::FrozenScreen>> frozen;
    QObject context;
    SelectionCapture::freeze(displays, &context, [&](QList<SelectionCapture::FrozenScreen> images) { frozen = images; });
    TestSupport::waitUntil([&] { return frozen.has_value(); }, 10000);
    return frozen;
}

} // namespace

TEST(SelectionOverlayX11, WithoutACompositorTheOverlayPaintsTheFrozenScreenAndIsNoPickableWindow)
{
    // The overlay is a Qt window, so a reachable X server is not enough: Qt itself must run on
    // xcb.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "Qt does not run on an X server here (platform " << qPrintable(QGuiApplication::platformName())
                     << "); scripts/test provides one";
    xcb_connection_t* conn = xcb_connect(nullptr, nullptr);
    // Declared before the test window, so the connection closes after that window is destroyed,
    // also when an assertion ends the test early.
    const std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> closer(conn, xcb_disconnect);
    auto server = std::make_shared<X11WindowServer>();
    ASSERT_TRUE(server->isConnected());
    ASSERT_FALSE(xcb_connection_has_error(conn));
    if (server->compositorPresent())
        GTEST_SKIP() << "a compositor runs on this display; the overlay is translucent there";
    Platform::services().install<Platform::WindowServer>(server);

    // An ordinary window with a pattern, frozen along with the display.
    const QRect where(200, 150, 64, 48);
    auto target = std::make_unique<TestWindow>(conn, where, qRgb(0, 0, 0), false);
    target->map();
    paintQuadrants(*target);
    const quint32 targetId = target->id();

    const QList<Platform::DisplayInfo> displays = server->displays();
    const auto frozen = freezeAll(displays);
    ASSERT_TRUE(frozen);
    ASSERT_EQ(frozen->size(), displays.size());
    ShownOverlays overlays;
    overlays.show(*frozen, SelectionGeometry::primaryHeight(displays));
    // Until the overlays are exposed, their absence from the pickable list would prove nothing.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return overlays.exposed(); }));
    EXPECT_FALSE(overlays.panels.front()->isTranslucent());

    QList<Platform::WindowId> pickable;
    for (const PickableWindow& w : PickableWindow::onScreen())
        pickable.append(w.id);
    // Guards the check below: an empty list would also contain no overlay.
    EXPECT_TRUE(pickable.contains(targetId));
    for (const auto& panel : overlays.panels) {
        const auto id = Platform::WindowId(panel->winId());
        EXPECT_FALSE(pickable.contains(id)) << "our overlay " << id << " is pickable";
    }

    // With the window gone, the screen still shows it: the overlay paints the still.
    target.reset();
    // Makes sure the server has destroyed the window before the first root image is read, so the
    // pattern can no longer come from the window itself.
    sync(conn);
    QImage shown;
    const bool painted = TestSupport::waitUntil(
        [&] {
            shown = server->rootImage(where);
            // The size is compared first, so pixel() is not called on an empty or smaller image.
            // Two points are enough while polling; the loop below then checks all 64 × 48 pixels.
            return shown.size() == where.size() && shown.pixel(10, 10) == quadrant(10, 10)
                && shown.pixel(40, 30) == quadrant(40, 30);
        },
        5000);
    ASSERT_TRUE(painted) << "the overlay does not show the frozen window";
    for (int y = 0; y < where.height(); ++y)
        for (int x = 0; x < where.width(); ++x)
            ASSERT_EQ(shown.pixel(x, y), quadrant(x, y)) << x << "," << y;

    // Over the overlay the pointer is its crosshair: 32 × 32 with the hot spot on the ring's centre.
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(conn)).data->root;
    const auto pointerIsCrosshair = [&] {
        const auto pointer = server->pointerImage();
        return pointer && pointer->image.size() == QSize(32, 32) && pointer->hotSpot == Platform::Point(15, 15);
    };
    bool crosshair = false;
    // Each step moves the pointer to a new place, x 300 to 319, because warping to the same spot
    // would cause no motion. With 150 ms per step, the search gives up after about 3 seconds.
    for (int step = 0; step < 20 && !crosshair; ++step) {
        xcb_warp_pointer(conn, XCB_NONE, root, 0, 0, 0, 0, qint16(300 + step), 300);
        sync(conn);
        crosshair = TestSupport::waitUntil(pointerIsCrosshair, 150);
    }
    EXPECT_TRUE(crosshair);
}

TEST(SelectionOverlayX11, FrozenAreaAcrossTwoDisplaysComesBackStitched)
{
    const QByteArray name = qgetenv("MORVEX_X11_TWO_DISPLAYS");
    if (name.isEmpty())
        GTEST_SKIP() << "no two-display X server (scripts/test starts Xephyr and names it in MORVEX_X11_TWO_DISPLAYS)";
    auto server = std::make_shared<X11WindowServer>(name);
    ASSERT_TRUE(server->isConnected()) << "MORVEX_X11_TWO_DISPLAYS names " << name.constData() << ", which is not reachable";
    Platform::services().install<Platform::WindowServer>(server);
    xcb_connection_t* conn = xcb_connect(name.constData(), nullptr);
    const std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> closer(conn, xcb_disconnect);
    ASSERT_FALSE(xcb_connection_has_error(conn));

    const QList<Platform::DisplayInfo> displays = server->displays();
    ASSERT_EQ(displays.size(), 2);
    // The numbers below depend on this layout: the seam lies at x 640, and the height of 480 turns
    // root row 130 into y 350.
    ASSERT_EQ(displays[1].frame, Rect(640, 0, 640, 480));

    // Red up to the seam at x 640, blue after it, 40 pixels high from root y 100.
    auto left = std::make_unique<TestWindow>(conn, QRect(600, 100, 40, 40), kRed);
    auto right = std::make_unique<TestWindow>(conn, QRect(640, 100, 40, 40), kBlue);
    left->map();
    right->map();
    left->fill(QRect(0, 0, 40, 40), kRed);
    right->fill(QRect(0, 0, 40, 40), kBlue);
    // Both windows draw over the same connection, so syncing the one that drew last covers the
    // other too.
    right->sync();

    const auto frozen = freezeAll(displays);
    ASSERT_TRUE(frozen);
    ASSERT_EQ(frozen->size(), 2);

    // The live screen changes; the grab must still hold what was frozen.
    left.reset();
    right.reset();
    sync(conn);

    // Global points, y up: root rows 110 to 130 are y 350 to 370.
    const auto grab = SelectionCapture::grab(Rect(610, 350, 60, 20), displays, *frozen);
    ASSERT_TRUE(grab);
    EXPECT_EQ(grab->scale, 1);
    // Each display contributes 30 × 20 = 600 pixels, so area alone cannot choose between them.
    EXPECT_EQ(grab->screen.id, displays[0].id) << "equal parts: the earlier display";
    ASSERT_EQ(grab->image.size(), QSize(60, 20));
    for (int y = 0; y < 20; ++y) {
        // The alpha bits are forced on because they carry no colour here and may differ from the
        // constants. Column 29 of the grab is root column 639, the last red one; column 30 is the
        // first blue one.
        for (int x = 0; x < 60; ++x)
            ASSERT_EQ(grab->image.pixel(x, y) | 0xff000000u, x < 30 ? kRed : kBlue) << x << "," << y;
    }
}

TEST(SelectionOverlayX11, OnlyNormalWindowsAndDialogsArePickable)
{
    xcb_connection_t* conn = xcb_connect(nullptr, nullptr);
    const std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> closer(conn, xcb_disconnect);
    auto server = std::make_shared<X11WindowServer>();
    // No Qt window is shown in this test, so it needs a reachable server but not Qt's xcb
    // platform.
    if (xcb_connection_has_error(conn) || !server->isConnected())
        GTEST_SKIP() << "no X server reachable on DISPLAY=\"" << qgetenv("DISPLAY").constData()
                     << "\" (scripts/test starts one)";
    Platform::services().install<Platform::WindowServer>(server);

    struct Case {
        const char* types; // the window's type list, comma-separated; empty for none
        bool pickable;
    };
    // The first row has no type property at all and must count as an ordinary window. In the last
    // row an unknown type comes first, and it must not hide the known one behind it.
    const Case cases[] = {
        {"", true},
        {"NORMAL", true},
        {"DIALOG", true},
        {"DESKTOP", false},
        {"UTILITY", false},
        {"SPLASH", false},
        {"NOTIFICATION", false},
        {"_EXAMPLE_UNKNOWN,DIALOG", true},
    };
    std::vector<std::unique_ptr<TestWindow>> windows;
    for (const Case& c : cases) {
        // The windows all share one rectangle, so later ones lie over earlier ones; being covered
        // must not remove a window from the list.
        windows.push_back(std::make_unique<TestWindow>(conn, QRect(20, 20, 100, 80), 0, false));
        std::vector<quint32> atoms;
        for (const QByteArray& type : QByteArray(c.types).split(',')) {
            // Splitting an empty string yields one empty part. Skipping it leaves atoms empty, and
            // then no property is written.
            if (type.isEmpty())
                continue;
            // A leading underscore marks a full atom name, used as it stands; DIALOG becomes
            // _NET_WM_WINDOW_TYPE_DIALOG.
            const QByteArray name = type.startsWith('_') ? type : "_NET_WM_WINDOW_TYPE_" + type;
            // The 0 after conn asks the server to create a missing atom, so the unknown type gets
            // a real one too.
            xcb_intern_atom_reply_t* reply =
                xcb_intern_atom_reply(conn, xcb_intern_atom(conn, 0, quint16(name.size()), name.constData()), nullptr);
            atoms.push_back(reply ? reply->atom : 0);
            std::free(reply);
        }
        if (!atoms.empty()) {
            xcb_intern_atom_reply_t* property =
                xcb_intern_atom_reply(conn, xcb_intern_atom(conn, 0, 19, "_NET_WM_WINDOW_TYPE"), nullptr);
            // With format 32 the length counts atoms, not bytes. Their order is kept, and EWMH
            // reads it as an order of preference.
            xcb_change_property(conn, XCB_PROP_MODE_REPLACE, windows.back()->id(), property ? property->atom : 0,
                                XCB_ATOM_ATOM, 32, quint32(atoms.size()), atoms.data());
            std::free(property);
        }
        // The type is set before mapping, since a window manager looks at it when the window
        // appears.
        windows.back()->map();
    }
    QList<Platform::WindowId> pickable;
    for (const PickableWindow& w : PickableWindow::onScreen())
        pickable.append(w.id);
    // Windows were added in the order of the cases, so one index serves both.
    for (size_t i = 0; i < windows.size(); ++i)
        EXPECT_EQ(pickable.contains(windows[i]->id()), cases[i].pickable) << "types \"" << cases[i].types << '"';
}

TEST(SelectionOverlayX11, UnderACompositorTheLiveScreenShowsThroughTheOverlay)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "Qt does not run on an X server here (platform " << qPrintable(QGuiApplication::platformName())
                     << "); scripts/test provides one";
    auto server = std::make_shared<X11WindowServer>();
    ASSERT_TRUE(server->isConnected());
    // X lets one client at a time own the compositing selection of a screen, so xcompmgr could not
    // take over here.
    if (server->compositorPresent())
        GTEST_SKIP() << "another compositor already runs on this display";
    Platform::services().install<Platform::WindowServer>(server);
    xcb_connection_t* conn = xcb_connect(nullptr, nullptr);
    const std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> closer(conn, xcb_disconnect);
    ASSERT_FALSE(xcb_connection_has_error(conn));

    DesktopProgram compositor(QStringLiteral("xcompmgr"));
    if (!compositor.started())
        GTEST_SKIP() << "xcompmgr is not installed (scripts/packages.txt lists it)";
    // A started process is not compositing yet, so the overlay is created after the server reports
    // a compositor.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return server->compositorPresent(); }, 5000));

    const QRect where(200, 150, 64, 48);
    auto target = std::make_unique<TestWindow>(conn, where, qRgb(0, 0, 0), false);
    target->map();
    paintQuadrants(*target);

    SelectionOverlayWindow panel;
    const Platform::DisplayInfo display = server->displays().front();
    const SelectionOverlayView::Geometry geometry{display.frame.origin, display.pixelScale,
                                                  SelectionGeometry::primaryHeight(server->displays())};
    auto* view = new SelectionOverlayView(display.frame.size, SelectionMode::area, geometry, false);
    panel.setContentView(view);
    panel.setFrame(display.frame);
    // Unlike the test without a compositor, no frozen image is set, so the pattern has to come
    // from the live window below.
    view->prepareForSession(SelectionMode::area, geometry, false);
    panel.show();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return panel.windowHandle() && panel.windowHandle()->isExposed(); }));
    EXPECT_TRUE(panel.isTranslucent());

    // The window under the overlay shows, changed by at most the overlay's faint white.
    const auto near = [](QRgb a, QRgb b) {
        // Allows a difference of 3 per colour channel and ignores alpha: (255, 2, 2) is near pure
        // red, (255, 4, 4) is not.
        return std::abs(qRed(a) - qRed(b)) <= 3 && std::abs(qGreen(a) - qGreen(b)) <= 3
            && std::abs(qBlue(a) - qBlue(b)) <= 3;
    };
    QImage shown;
    // Pure red at (10, 10) fails the last condition, as the overlay has not tinted it yet; (255,
    // 2, 2) meets both that one and near().
    const bool seen = TestSupport::waitUntil(
        [&] {
            shown = server->rootImage(where);
            // Painted over by the compositor: the overlay is on screen, yet the window shows.
            return shown.size() == where.size() && near(shown.pixel(10, 10), quadrant(10, 10))
                && near(shown.pixel(40, 30), quadrant(40, 30)) && shown.pixel(10, 10) != quadrant(10, 10);
        },
        5000);
    EXPECT_TRUE(seen) << "the live screen does not show through the overlay";
}
