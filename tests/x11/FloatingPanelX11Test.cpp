// Floating surfaces on a real X server, as the desktop sees their windows.

#include "TestWindow.h"

#include "DesignSystem/FloatingPanel.h"
#include "MorvexProgram.h"
#include "Platform/X11/X11WindowRoles.h"
#include "common/TestSupport.h"

#include <QGuiApplication>
#include <QWindow>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

namespace {

// A tooltip never takes the pointer: a click on it reaches the window below, from its first
// show on. Qt's X11 back end makes a second native window for a tooltip at its first show unless
// it is asked to stay on top, and that one had neither the empty input shape nor the roles.
TEST(FloatingPanelOnX11, ATooltipLetsThePointerThroughFromItsFirstShow)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "Qt does not run on an X server here; scripts/test provides one";
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    ASSERT_FALSE(xcb_connection_has_error(c));
    {
        TestWindow below(c, QRect(100, 100, 300, 200), qRgb(0x30, 0x60, 0x90));
        below.watchPresses();
        below.map();

        Platform::X11::X11WindowRoles roles;
        FloatingPanel tip(roles, FloatingPanel::Kind::tooltip);
        tip.setGeometry(150, 150, 120, 40);
        const WId made = tip.windowHandle()->winId();
        tip.show();
        ASSERT_TRUE(TestSupport::waitUntil([&] { return tip.windowHandle()->isExposed(); }, 5000));
        EXPECT_EQ(tip.windowHandle()->winId(), made) << "shown in another native window than the one it was given";

        X11Tools::xdotool({"mousemove", "210", "170"});
        X11Tools::xdotool({"click", "1"});
        EXPECT_TRUE(TestSupport::waitUntil([&] { return below.pressed(); }, 5000)) << "the tooltip took the click";
    }
    xcb_disconnect(c);
}

} // namespace
