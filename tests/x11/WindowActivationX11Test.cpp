// The active window as a window manager keeps it, and handing activation to a window: on an X
// server of the test's own, since the window manager leaves its marks on the server it ran on.

#include "DesktopProgram.h"
#include "TestWindow.h"

#include "Platform/X11/X11WindowActivation.h"
#include "common/TestSupport.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QStandardPaths>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

class WindowActivationX11 : public testing::Test {
protected:
    void SetUp() override
    {
        for (const char* tool : {"Xvfb", "openbox"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                GTEST_SKIP() << tool << " is not installed (scripts/packages.txt lists it)";
        }
        // Xvfb picks a free display and writes its number on the descriptor given.
        server = std::make_unique<DesktopProgram>(QStringLiteral("Xvfb"),
            QStringList{QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                        QStringLiteral("800x600x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        const QByteArray number = server->firstLine();
        ASSERT_FALSE(number.isEmpty()) << "the private X server did not come up";
        display = ":" + number;
        conn = xcb_connect(display.constData(), nullptr);
        ASSERT_FALSE(xcb_connection_has_error(conn));
    }
    void TearDown() override
    {
        windows.clear();
        if (conn)
            xcb_disconnect(conn);
    }

    // A managed window of the process `pid`, mapped.
    TestWindow& window(const QRect& where, quint32 pid)
    {
        windows.push_back(std::make_unique<TestWindow>(conn, where, 0xff808080u, false));
        windows.back()->setCardinals("_NET_WM_PID", {pid});
        windows.back()->map();
        windows.back()->sync();
        return *windows.back();
    }

    std::unique_ptr<DesktopProgram> server;
    QByteArray display;
    xcb_connection_t* conn = nullptr;
    std::vector<std::unique_ptr<TestWindow>> windows;
};

} // namespace

TEST_F(WindowActivationX11, HandsActivationOnAndReportsEveryNewOwner)
{
    DesktopProgram windowManager(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")}, QString::fromLatin1(display));
    ASSERT_TRUE(windowManager.started());
    Platform::X11::X11WindowActivation activation(display);
    TestWindow& first = window(QRect(100, 100, 200, 150), 4242);
    TestWindow& second = window(QRect(400, 100, 200, 150), 4343);
    QSignalSpy changes(&activation, &Platform::WindowActivation::activeWindowOwnerChanged);

    // The window manager may come up after the windows: ask again now and then until it answers.
    QElapsedTimer asked;
    ASSERT_TRUE(TestSupport::waitUntil([&] {
        if (!asked.isValid() || asked.elapsed() > 250) {
            EXPECT_TRUE(activation.activate(first.id()));
            asked.restart();
        }
        return activation.activeWindowOwner() == 4242;
    }, 10000)) << "the window manager never made the first window active";
    // Every change is reported, the last with the owner that stands (the manager may pass
    // through no active window on the way).
    const auto lastReported = [&] { return changes.isEmpty() ? qint64(-1) : changes.last().at(0).toLongLong(); };
    EXPECT_TRUE(TestSupport::waitUntil([&] { return lastReported() == 4242; })) << lastReported();

    EXPECT_TRUE(activation.activate(second.id()));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return activation.activeWindowOwner() == 4343; }));
    EXPECT_TRUE(TestSupport::waitUntil([&] { return lastReported() == 4343; })) << lastReported();
}

TEST_F(WindowActivationX11, AKeyboardGrabLeavesTheKeyboardFocusWhereItWas)
{
    DesktopProgram windowManager(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")}, QString::fromLatin1(display));
    ASSERT_TRUE(windowManager.started());
    Platform::X11::X11WindowActivation activation(display);
    TestWindow& focused = window(QRect(100, 100, 200, 150), 4242);
    QElapsedTimer asked;
    ASSERT_TRUE(TestSupport::waitUntil([&] {
        if (!asked.isValid() || asked.elapsed() > 250) {
            activation.activate(focused.id());
            asked.restart();
        }
        return activation.keyboardFocus() == focused.id();
    }, 10000)) << "the window manager never gave the window the focus";

    // Another client takes the whole keyboard, as a global key held down does.
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(conn)).data->root;
    xcb_grab_keyboard_reply_t* grab = xcb_grab_keyboard_reply(
        conn, xcb_grab_keyboard(conn, 1, root, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC), nullptr);
    ASSERT_TRUE(grab && grab->status == XCB_GRAB_STATUS_SUCCESS);
    std::free(grab);
    EXPECT_EQ(activation.keyboardFocus(), focused.id());
    xcb_ungrab_keyboard(conn, XCB_CURRENT_TIME);
    xcb_flush(conn);
}

TEST_F(WindowActivationX11, WithoutAWindowManagerNothingIsActiveAndNoWindowIsNothingToActivate)
{
    Platform::X11::X11WindowActivation activation(display);
    EXPECT_EQ(activation.activeWindowOwner(), 0);
    EXPECT_EQ(activation.keyboardFocus(), 0u) << "the focus follows the pointer over the root";
    EXPECT_FALSE(activation.activate(0));
}
