// The preview cards end to end: the built morvex program on the X server, driven through
// xdotool, its card read back from the screen.

#include "ColourTiles.h"
#include "DesktopProgram.h"
#include "MorvexProgram.h"
#include "TestWindow.h"

#include "Settings/PreferenceKeys.h"
#include "common/TestSupport.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

using namespace DesktopTools;

namespace {

// The work area the test sets: a 30-point bar at the top and a 40-point dock at the bottom.
const QRect kWorkArea(0, 30, 1280, 730);
// One card at the bottom right: its panel 12 points in from the work area's corner, the card 24
// further in, above the 28-point bar and its gap.
const QRect kCard(1280 - 12 - 248 + 24, 760 - 12 - 240 + 24, 200, 142);
const QRgb kBackground = qRgb(0x50, 0x50, 0x58);

bool near(QRgb a, QRgb b, int tolerance = 24)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance
        && std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

class CardsX11Test : public testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "Qt does not run on an X server here; scripts/test provides one";
        QString missing;
        if (!toolsInstalled({QStringLiteral("xdotool"), QStringLiteral("xclip")}, &missing))
            GTEST_SKIP() << missing.toStdString() << " is not installed (scripts/packages.txt lists it)";
        conn = xcb_connect(nullptr, nullptr);
        ASSERT_FALSE(xcb_connection_has_error(conn));
        if (GetParam()) {
            compositor = std::make_unique<DesktopProgram>(QStringLiteral("xcompmgr"));
            if (!compositor->started())
                GTEST_SKIP() << "xcompmgr is not installed (scripts/packages.txt lists it)";
            QThread::msleep(500);
        }
        setWorkArea(kWorkArea);
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(conn)).data;
        background = std::make_unique<TestWindow>(conn, QRect(0, 0, screen->width_in_pixels, screen->height_in_pixels),
                                                  kBackground, true);
        background->map();
        background->watchPresses();
        for (int i = 0; i < 4; ++i) {
            tiles.push_back(std::make_unique<TestWindow>(conn, ColourTiles::tile(i), ColourTiles::kColours[i], true));
            tiles.back()->map();
        }
    }

    void TearDown() override
    {
        program.stop();
        tiles.clear();
        background.reset();
        if (conn) {
            const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(conn)).data;
            xcb_delete_property(conn, screen->root, atom("_NET_WORKAREA"));
            std::free(xcb_get_input_focus_reply(conn, xcb_get_input_focus(conn), nullptr));
            xcb_disconnect(conn);
        }
        compositor.reset();
    }

    xcb_atom_t atom(const char* name)
    {
        xcb_intern_atom_reply_t* reply =
            xcb_intern_atom_reply(conn, xcb_intern_atom(conn, 0, quint16(std::strlen(name)), name), nullptr);
        const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return a;
    }

    void setWorkArea(const QRect& r)
    {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(conn)).data;
        const quint32 values[] = {quint32(r.x()), quint32(r.y()), quint32(r.width()), quint32(r.height())};
        xcb_change_property(conn, XCB_PROP_MODE_REPLACE, screen->root, atom("_NET_WORKAREA"), XCB_ATOM_CARDINAL, 32, 4,
                            values);
        std::free(xcb_get_input_focus_reply(conn, xcb_get_input_focus(conn), nullptr));
    }

    // Whether the card shows the area (230, 170)–(330, 210): red over green, cut to the card's
    // proportions, the tiles' edge in its middle.
    bool cardShowsTheArea()
    {
        const int y = kCard.center().y();
        return near(rootPixel(conn, QPoint(kCard.left() + 50, y)), ColourTiles::kColours[0])
            && near(rootPixel(conn, QPoint(kCard.right() - 50, y)), ColourTiles::kColours[1]);
    }

    xcb_connection_t* conn = nullptr;
    std::unique_ptr<DesktopProgram> compositor;
    std::unique_ptr<TestWindow> background;
    std::vector<std::unique_ptr<TestWindow>> tiles;
    MorvexProgram program;
};

TEST_P(CardsX11Test, AnAreaShowsItsCardAtTheWorkAreasCornerLetsClicksPastAndGoesAfterItsCountdown)
{
    ASSERT_NO_FATAL_FAILURE(program.start({{PreferenceKeys::previewDurationSeconds, 4}}));
    MorvexProgram::dragArea(QPoint(230, 170), QPoint(330, 210));
    QElapsedTimer shown;
    shown.start();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return cardShowsTheArea(); }, 5000)) << program.output();
    RecordProperty("cardShownAfterMs", int(shown.elapsed()));

    // In the panel beside the card, the click reaches the window below.
    background->forgetPresses();
    xdotool({"mousemove", QString::number(kCard.left() - 12), QString::number(kCard.center().y()), "click", "1"});
    EXPECT_TRUE(TestSupport::waitUntil([&] { return background->pressed(); }, 3000));
    xdotool({"mousemove", "640", "700"});

    // The countdown ends and the card goes; what was below shows again (looked for off the
    // middle, where the "Copied" pop is as dark as the window below).
    const QPoint face = kCard.topLeft() + QPoint(30, 30);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return near(rootPixel(conn, face), kBackground, 8); }, 10000))
        << program.output();
    EXPECT_GT(shown.elapsed(), 3000) << "not before its countdown";
}

INSTANTIATE_TEST_SUITE_P(Compositing, CardsX11Test, testing::Bool(), [](const testing::TestParamInfo<bool>& info) {
    return std::string(info.param ? "withCompositor" : "withoutCompositor");
});

} // namespace
