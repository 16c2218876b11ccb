// Piles that follow the pointer, end to end: the built morvex program on a server with two
// displays side by side (Xephyr with two Xinerama heads), its card read back from the screen.

#include "MorvexProgram.h"
#include "TestWindow.h"

#include "Settings/PreferenceKeys.h"
#include "common/TestSupport.h"

#include <QJsonObject>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

using namespace X11Tools;

namespace {

// The window tests look for this exact red on the root window, so no other surface on the two
// displays should show it.
const QRgb kGrey = qRgb(0x50, 0x50, 0x58);
const QRgb kRed = qRgb(255, 0, 0);

class FollowX11Test : public testing::Test {
protected:
    void SetUp() override
    {
        two = qgetenv("MORVEX_X11_TWO_DISPLAYS");
        if (two.isEmpty())
            GTEST_SKIP() << "no two-display X server (scripts/test starts Xephyr and names it in MORVEX_X11_TWO_DISPLAYS)";
        QString missing;
        if (!toolsInstalled({QStringLiteral("xdotool")}, &missing))
            GTEST_SKIP() << missing.toStdString() << " is not installed (scripts/packages.txt lists it)";
        conn = xcb_connect(two.constData(), nullptr);
        ASSERT_FALSE(xcb_connection_has_error(conn)) << two.constData() << " is not reachable";
        // The program and the tools run on the two displays.
        oldDisplay = qgetenv("DISPLAY");
        qputenv("DISPLAY", two);
        // The grey window covers both 640 × 480 displays, so the only red on them is that of the
        // small window and of the card. The red window is made after it and so lies on top.
        background = std::make_unique<TestWindow>(conn, QRect(0, 0, 1280, 480), kGrey, true);
        background->map();
        red = std::make_unique<TestWindow>(conn, QRect(100, 100, 100, 40), kRed, true);
        red->map();
        red->sync();
    }

    void TearDown() override
    {
        // The program goes first, then the windows, and last the connection they were made on.
        // TearDown also runs after a skip, when conn is still null.
        program.stop();
        red.reset();
        background.reset();
        if (conn)
            xcb_disconnect(conn);
        if (!two.isEmpty())
            qputenv("DISPLAY", oldDisplay);
    }

    // Red pixels of a card in the bottom right corner of one display (0: left, 1: right).
    int redInCorner(int display)
    {
        // Samples every eighth pixel each way in a corner 260 wide and 200 high: for display 0, x
        // runs from 380 to 636 and y from 280 to 472, 33 × 25 points. The red window ends at x
        // 200, so it is not counted.
        int count = 0;
        const int right = 640 * (display + 1);
        for (int x = right - 260; x < right; x += 8) {
            for (int y = 480 - 200; y < 480; y += 8)
                count += rootPixel(conn, QPoint(x, y)) == kRed ? 1 : 0;
        }
        return count;
    }

    QByteArray two;
    QByteArray oldDisplay;
    xcb_connection_t* conn = nullptr;
    std::unique_ptr<TestWindow> background;
    std::unique_ptr<TestWindow> red;
    MorvexProgram program;
};

TEST_F(FollowX11Test, ThePileMovesToTheDisplayThePointerDwellsOn)
{
    // A card that stays 60 seconds outlasts the waits below, so it cannot leave a corner by
    // running out.
    QJsonObject defaults{{PreferenceKeys::previewDurationSeconds, 60},
                         {PreferenceKeys::afterCaptureActions, 0},
                         {PreferenceKeys::previewsFollowMouse, true}};
    ASSERT_NO_FATAL_FAILURE(program.start(defaults, {}, [](const QString& name) { return name != QLatin1String("Morvex Settings"); }));
    // Both ends of the drag lie inside the red window, so the capture is red throughout.
    dragArea(program.pid(), QPoint(110, 105), QPoint(190, 135));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return redInCorner(0) > 20; }, 5000)) << program.output().toStdString();
    EXPECT_EQ(redInCorner(1), 0);

    xdotool({"mousemove", "960", "100"});
    // The condition never holds, so this only lets 50 ms pass between two moves, both on the right
    // display, which starts at x 640.
    TestSupport::waitUntil([] { return false; }, 50);
    xdotool({"mousemove", "980", "120"});
    EXPECT_TRUE(TestSupport::waitUntil([&] { return redInCorner(1) > 20; }, 3000)) << program.output().toStdString();
    // Red in the right corner alone would also fit a second copy of the card, so the left one has
    // to be empty too.
    EXPECT_TRUE(TestSupport::waitUntil([&] { return redInCorner(0) == 0; }, 3000)) << "the first display's pile went";
}

} // namespace
