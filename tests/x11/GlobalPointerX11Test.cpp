#include "DesktopProgram.h"
#include "MorvexProgram.h"

#include "Platform/X11/XcbGlobalPointer.h"
#include "common/TestSupport.h"

#include <QGuiApplication>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <csignal>

using namespace X11Tools;

namespace {

class GlobalPointerX11Test : public testing::Test {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "no X server reachable: Qt runs " << QGuiApplication::platformName().toStdString();
        QString missing;
        if (!toolsInstalled({QStringLiteral("xdotool")}, &missing))
            GTEST_SKIP() << missing.toStdString() << " is not installed";
        ASSERT_TRUE(pointer.isConnected());
    }

    Platform::X11::XcbGlobalPointer pointer;
};

TEST_F(GlobalPointerX11Test, TellsOfMovesOverAnyWindowAndWhereThePointerIs)
{
    xdotool({"mousemove", "100", "100"});
    int moves = 0;
    const int id = pointer.addObserver([&] { ++moves; });
    // Over the desktop, then over a window of ours: both are told.
    xdotool({"mousemove", "300", "200"});
    ASSERT_TRUE(TestSupport::waitUntil([&] { return moves > 0; }, 30000))
        << (pointer.usesRawMotion() ? "raw motion" : "polling");
    EXPECT_EQ(pointer.location(), QPointF(300, 200));
    QWidget window;
    window.setGeometry(400, 300, 200, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 30000));
    moves = 0;
    xdotool({"mousemove", "500", "400"});
    EXPECT_TRUE(TestSupport::waitUntil([&] { return moves > 0; }, 30000));
    EXPECT_EQ(pointer.location(), QPointF(500, 400));

    // No word once nobody listens.
    pointer.removeObserver(id);
    moves = 0;
    xdotool({"mousemove", "120", "120"});
    TestSupport::waitUntil([] { return false; }, 300);
    EXPECT_EQ(moves, 0);
}

// The X server of the watch goes away while someone listens (raw motion selected, the missed
// move look running): the watch stops there, and nothing is sent on the lost connection.
TEST(GlobalPointerLossX11Test, AServerThatGoesAwayEndsTheWatchQuietly)
{
    QString missing;
    if (!toolsInstalled({QStringLiteral("Xvfb"), QStringLiteral("xdotool")}, &missing))
        GTEST_SKIP() << missing.toStdString() << " is not installed";
    DesktopProgram server(QStringLiteral("Xvfb"), {"-displayfd", "1", "-screen", "0", "640x480x24", "-nolisten", "tcp", "-noreset"});
    const QByteArray display = ":" + server.firstLine();
    ASSERT_NE(display, ":") << "the private X server did not come up";
    Platform::X11::XcbGlobalPointer pointer(display);
    ASSERT_TRUE(pointer.isConnected());
    int moves = 0;
    pointer.addObserver([&] { ++moves; });
    ASSERT_TRUE(pointer.location());

    ASSERT_EQ(::kill(pid_t(server.pid()), SIGTERM), 0);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !pointer.isConnected(); }, 30000));
    TestSupport::waitUntil([] { return false; }, 1000); // several turns of the missed-move look
    EXPECT_EQ(pointer.location(), std::nullopt);
}

} // namespace
