/*
 * Checks what a floating panel puts on its native window: flags, roles, input region, opacity and
 * mask. The fake window roles record what the panel hands over and also play the compositor, whose
 * coming and going the panel has to follow. Settings made earlier, such as alpha and drawn shape,
 * are kept by the panel and applied anew at each switch.
 */
#include "DesignSystem/FloatingPanel.h"

#include "Platform/Fake/FakeWindowRoles.h"

#include <QSignalSpy>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

using Kind = FloatingPanel::Kind;

struct FloatingPanelTest : testing::Test {
    // Being a fixture member, it outlives the panels that the tests create on it.
    Platform::Fake::FakeWindowRoles roles;
};

// Whatever the surface, its roles and its click-through are on the window before it first maps.
TEST_F(FloatingPanelTest, EveryKindHasItsFlagsAndRolesBeforeItFirstShows)
{
    for (const Kind kind : {Kind::notice, Kind::focusable, Kind::overlay, Kind::tooltip}) {
        SCOPED_TRACE(int(kind));
        FloatingPanel panel(roles, kind);
        QWindow* window = panel.windowHandle();
        ASSERT_TRUE(window) << "no native window before the first show";
        EXPECT_FALSE(panel.isVisible());
        EXPECT_TRUE(panel.windowFlags().testFlag(Qt::FramelessWindowHint));
        EXPECT_TRUE(panel.testAttribute(Qt::WA_TranslucentBackground)) << "a compositor that comes later needs an alpha";
        // Only the focusable kind may take the keyboard; the other three share the notice role and
        // must neither accept focus nor activate when shown.
        const bool focusable = kind == Kind::focusable;
        EXPECT_EQ(panel.windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus), !focusable);
        EXPECT_EQ(panel.testAttribute(Qt::WA_ShowWithoutActivating), !focusable);
        EXPECT_EQ(roles.isFloatingPanel(window), focusable);
        EXPECT_EQ(roles.isFloatingNotice(window), !focusable);
        EXPECT_EQ(window->flags().testFlag(Qt::WindowTransparentForInput), kind == Kind::tooltip);
        if (kind == Kind::tooltip)
            EXPECT_EQ(roles.inputRegion(window), QRegion()) << "a tooltip takes the pointer";
        else
            EXPECT_EQ(roles.inputRegion(window), std::nullopt);
    }
}

TEST_F(FloatingPanelTest, TheInputShapeAndClickThroughReachTheWindow)
{
    FloatingPanel panel(roles, Kind::notice);
    panel.resize(200, 100);
    const QRegion card(20, 10, 160, 80);
    panel.setInputShape(card);
    EXPECT_EQ(roles.inputRegion(panel.windowHandle()), card);
    // Click-through replaces the shape on the window with an empty region but does not forget it:
    // switching it off below brings the card's region back without another setInputShape().
    panel.setIgnoresMouseEvents(true);
    EXPECT_EQ(roles.inputRegion(panel.windowHandle()), QRegion());
    panel.orderFront();
    EXPECT_EQ(roles.inputRegion(panel.windowHandle()), QRegion()) << "mapped, it lets everything through still";
    panel.setIgnoresMouseEvents(false);
    EXPECT_EQ(roles.inputRegion(panel.windowHandle()), card);
}

// Without a compositor nothing is translucent: an alpha below one half unmaps the panel, and
// what is clear under one is the panel's opaque fill, cut to the drawn shape.
TEST_F(FloatingPanelTest, AlphaAndFillFollowTheCompositorAsItComesAndGoes)
{
    FloatingPanel panel(roles, Kind::notice);
    panel.resize(200, 100);
    const QRegion drawn(10, 10, 100, 50);
    panel.setDrawnShape(drawn);
    QSignalSpy switched(&panel, &FloatingPanel::compositorChanged);
    panel.orderFront();
    // 0.3 lies below one half, yet under a compositor the panel simply turns faint and stays
    // mapped.
    panel.setAlpha(0.3);
    EXPECT_TRUE(panel.isVisible());
    EXPECT_NEAR(panel.windowOpacity(), 0.3, 0.01);
    EXPECT_TRUE(panel.mask().isEmpty());
    EXPECT_EQ(panel.grab().toImage().pixelColor(50, 50).alpha(), 0) << "not clear under a compositor";

    // The same 0.3 now hides the panel, and its window opacity returns to 1, as there is nothing
    // to blend it.
    roles.setCompositorPresent(false);
    ASSERT_EQ(switched.count(), 1);
    EXPECT_FALSE(panel.hasCompositor());
    EXPECT_FALSE(panel.isVisible()) << "faint without a compositor is gone";
    EXPECT_DOUBLE_EQ(panel.windowOpacity(), 1);
    // The point (50, 50) lies inside the drawn shape, which spans 10 to 110 across and 10 to 60
    // down, so it shows the fill and is not cut off by the mask.
    EXPECT_EQ(panel.grab().toImage().pixelColor(50, 50), QColor(0x1C, 0x1C, 0x22)) << "clear without a compositor shows black";
    EXPECT_EQ(panel.mask(), drawn);
    // 0.7 is above one half, so the panel is mapped again, but fully opaque; the 0.7 itself takes
    // effect only when the compositor returns.
    panel.setAlpha(0.7);
    EXPECT_TRUE(panel.isVisible());
    EXPECT_DOUBLE_EQ(panel.windowOpacity(), 1);

    roles.setCompositorPresent(true);
    EXPECT_EQ(switched.count(), 2);
    EXPECT_TRUE(panel.isVisible());
    EXPECT_NEAR(panel.windowOpacity(), 0.7, 0.01);
    EXPECT_TRUE(panel.mask().isEmpty());
    EXPECT_EQ(panel.grab().toImage().pixelColor(50, 50).alpha(), 0);

    panel.orderOut();
    EXPECT_FALSE(panel.isVisible());
    // Both directions are tried, since each switch reapplies visibility and must respect that the
    // panel was ordered out.
    roles.setCompositorPresent(false);
    roles.setCompositorPresent(true);
    EXPECT_FALSE(panel.isVisible()) << "a switch showed a panel that was ordered out";
}

} // namespace
