/*
 * Checks the panel's placement, its window flags and its translucency against a fake window
 * server. Global frames have y up from the bottom of the primary display, while Qt geometry has y
 * down from its top, so the placement test must add a primary display before setting a frame.
 */
#include "Capture/Selection/SelectionOverlayWindow.h"

#include "Capture/CaptureChrome.h"
#include "Platform/Fake/FakeWindowServer.h"
#include "Platform/Services.h"

#include <gtest/gtest.h>

using Platform::Rect;

namespace {

Platform::Fake::FakeWindowServer& server() { return Platform::services().get<Platform::Fake::FakeWindowServer>(); }

void addDisplays()
{
    Platform::DisplayInfo primary;
    primary.id = 1;
    primary.frame = Rect(0, 0, 1280, 800);
    primary.primary = true;
    server().addDisplay(primary);
}

} // namespace

TEST(SelectionOverlayWindow, CoversADisplayGivenInGlobalPoints)
{
    addDisplays();
    SelectionOverlayWindow panel;
    // A display above and to the right of the primary one: root y runs down from its top.
    panel.setFrame(Rect(1280, 800, 640, 480));
    EXPECT_EQ(panel.geometry(), QRect(1280, -480, 640, 480));
    EXPECT_EQ(panel.frame(), Rect(1280, 800, 640, 480));

    auto* content = new QWidget;
    panel.setContentView(content);
    EXPECT_EQ(content->parentWidget(), &panel);
    EXPECT_EQ(content->geometry(), QRect(0, 0, 640, 480));
    // The content must follow later frame changes too, not just take the panel's size when it is
    // attached.
    panel.setFrame(Rect(0, 0, 1280, 800));
    EXPECT_EQ(content->geometry(), QRect(0, 0, 1280, 800));
}

TEST(SelectionOverlayWindow, NeverTakesFocusAndIsLeftOutOfGrabs)
{
    SelectionOverlayWindow panel;
    const Qt::WindowFlags flags = panel.windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::X11BypassWindowManagerHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(panel.testAttribute(Qt::WA_ShowWithoutActivating));
    // Asking for winId makes Qt create the native window if there is none, so the panel has an id
    // without being shown.
    const auto id = Platform::WindowId(panel.winId());
    EXPECT_TRUE(CaptureChrome::windowNumbers().contains(id));
}

TEST(SelectionOverlayWindow, IsTranslucentOnlyUnderACompositor)
{
    for (const bool compositor : {false, true}) {
        // Set before the panel is constructed, and a new panel is built for each value.
        server().setCompositor(compositor);
        SelectionOverlayWindow panel;
        EXPECT_EQ(panel.isTranslucent(), compositor);
        EXPECT_EQ(panel.testAttribute(Qt::WA_TranslucentBackground), compositor);
    }
}
