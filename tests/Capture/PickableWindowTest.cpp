/*
 * Checks which windows are offered for picking and where their frames lie. The filter is tested
 * directly with made-up window records, then through the lookup that asks the fake window server.
 * Window bounds arrive in global points with y up and leave measured from the top of the primary
 * display, so its height is part of the filter's input.
 */
#include "Capture/Selection/PickableWindow.h"

#include "Platform/Fake/FakeWindowServer.h"
#include "Platform/Services.h"

#include "Capture/CaptureChrome.h"

#include <QWidget>

#include <gtest/gtest.h>

using Platform::Rect;
using Platform::WindowInfo;

namespace {

WindowInfo window(Platform::WindowId id, Rect bounds)
{
    WindowInfo w;
    w.id = id;
    w.bounds = bounds;
    w.onScreen = true;
    return w;
}

} // namespace

TEST(PickableWindow, FilterKeepsOnlyWindowsThatCanBePicked)
{
    struct Case {
        const char* name;
        WindowInfo info;
        bool listed;
    };
    const Rect plain(100, 100, 300, 200);
    // Changes one property of a window that would pass, so a refusal has a single cause.
    const auto with = [&](auto change) {
        WindowInfo w = window(7, plain);
        change(w);
        return w;
    };
    // The limits themselves are excluded: a side must be above 40 points and alpha above 0.15. Of
    // the layers, neither those above the normal one nor those below it are listed.
    const Case cases[] = {
        {"a plain window", window(7, plain), true},
        {"exactly 40 wide", window(7, Rect(0, 0, 40, 300)), false},
        {"exactly 40 high", window(7, Rect(0, 0, 300, 40)), false},
        {"41 by 41", window(7, Rect(0, 0, 41, 41)), true},
        {"alpha exactly 0.15", with([](WindowInfo& w) { w.alpha = 0.15; }), false},
        {"alpha 0.16", with([](WindowInfo& w) { w.alpha = 0.16; }), true},
        {"kept above", with([](WindowInfo& w) { w.layer = 3; }), false},
        {"a dock", with([](WindowInfo& w) { w.layer = 20; }), false},
        {"below the normal layer", with([](WindowInfo& w) { w.layer = -1000; }), false},
        {"off screen", with([](WindowInfo& w) { w.onScreen = false; }), false},
        {"one of ours", window(99, plain), false},
        {"no window number", window(0, plain), false},
        {"no bounds", window(7, Rect::null()), false},
    };
    for (const Case& c : cases) {
        // The arguments are the windows, the numbers of our own windows to leave out, and the
        // primary display's height.
        const QList<PickableWindow> out = PickableWindow::pickable({c.info}, {99}, 900);
        EXPECT_EQ(out.size(), c.listed ? 1 : 0) << c.name;
    }
}

TEST(PickableWindow, FramesAreTopLeftAndTheOrderIsFrontToBack)
{
    // Global points, y up: a window whose top sits 100 points below the top of a 900-point primary.
    const QList<WindowInfo> list{window(1, Rect(50, 600, 300, 200)), window(2, Rect(100, 500, 300, 200)),
                                 window(3, Rect(-500, 100, 400, 300))};
    const QList<PickableWindow> out = PickableWindow::pickable(list, {}, 900);
    ASSERT_EQ(out.size(), 3);
    // Each new y is 900 less the window's top edge: 900 - (600 + 200) = 100, and 900 - (100 + 300)
    // = 500 for the third. x stays as it is, even when negative, and the order is that of the
    // input.
    EXPECT_EQ(out[0], (PickableWindow{1, Rect(50, 100, 300, 200)}));
    EXPECT_EQ(out[1], (PickableWindow{2, Rect(100, 200, 300, 200)}));
    EXPECT_EQ(out[2], (PickableWindow{3, Rect(-500, 500, 400, 300)}));
}

TEST(PickableWindow, OnScreenLeavesOutOurOwnRegisteredWindows)
{
    auto& server = Platform::services().get<Platform::Fake::FakeWindowServer>();
    Platform::DisplayInfo display;
    display.id = 1;
    display.frame = Rect(0, 0, 1280, 800);
    display.primary = true;
    server.addDisplay(display);

    QWidget own;
    own.resize(200, 200);
    CaptureChrome::registerWindow(&own);
    // Asking for winId makes Qt create the native window if there is none yet, so the number
    // exists before the server is told of it.
    const auto ownId = Platform::WindowId(own.winId());
    server.addWindow(window(ownId, Rect(0, 0, 400, 400)), Qt::red);
    // An offset from our own number keeps the two apart, so leaving out one cannot hide the other.
    server.addWindow(window(ownId + 1000, Rect(100, 100, 400, 300)), Qt::blue);

    const QList<PickableWindow> picked = PickableWindow::onScreen();
    ASSERT_EQ(picked.size(), 1);
    // The height now comes from the registered display: 800 - (100 + 300) = 400.
    EXPECT_EQ(picked[0], (PickableWindow{ownId + 1000, Rect(100, 400, 400, 300)}));
}

TEST(PickableWindow, OnScreenIsEmptyWithoutAWindowServer)
{
    // With the service gone the lookup has to answer with an empty list.
    Platform::services().uninstall<Platform::WindowServer>();
    EXPECT_TRUE(PickableWindow::onScreen().isEmpty());
}
