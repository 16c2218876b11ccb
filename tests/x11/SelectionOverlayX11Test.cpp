#include "TestWindow.h"

#include "Capture/Selection/SelectionCapture.h"
#include "Platform/Services.h"
#include "Platform/X11/X11WindowServer.h"
#include "common/TestSupport.h"

#include <QDeadlineTimer>
#include <QProcess>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

using Platform::Rect;
using Platform::X11::X11WindowServer;

namespace {

const QRgb kRed = qRgb(255, 0, 0);
const QRgb kBlue = qRgb(0, 0, 255);

// Four quadrants, so a shifted or flipped image shows.
QRgb quadrant(int x, int y)
{
    if (y < 24)
        return x < 32 ? qRgb(255, 0, 0) : qRgb(0, 255, 0);
    return x < 32 ? qRgb(0, 0, 255) : qRgb(255, 255, 0);
}

void paintQuadrants(TestWindow& w)
{
    for (int y : {0, 24})
        for (int x : {0, 32})
            w.fill(QRect(x, y, 32, 24), quadrant(x, y));
    w.sync();
}

void sync(xcb_connection_t* c) { std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); }

// The overlay program, started on $DISPLAY and read until it is up.
class OverlayProbe {
public:
    bool start()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("QT_QPA_PLATFORM")); // a real X client
        if (!env.contains(QStringLiteral("LSAN_OPTIONS")))
            env.insert(QStringLiteral("LSAN_OPTIONS"), QStringLiteral("suppressions=" MORVEX_LSAN_SUPPRESSIONS));
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(MORVEX_OVERLAY_PROBE), QStringList());
        if (!m_process.waitForStarted(10000))
            return false;
        QDeadlineTimer deadline(20000);
        while (!deadline.hasExpired() && m_process.state() == QProcess::Running) {
            if (!m_process.canReadLine() && !m_process.waitForReadyRead(200))
                continue;
            while (m_process.canReadLine()) {
                const QList<QByteArray> words = m_process.readLine().trimmed().split(' ');
                if (words[0] == "overlay" && words.size() == 2)
                    overlays.append(words[1].toUInt());
                else if (words[0] == "translucent" && words.size() == 2)
                    translucent = words[1] == "1";
                else if (words[0] == "pickable")
                    for (qsizetype i = 1; i < words.size(); ++i)
                        pickable.append(words[i].toUInt());
                else if (words[0] == "ready")
                    return true;
            }
        }
        return false;
    }
    ~OverlayProbe()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.write("quit\n");
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(10000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    int exitCode() const { return m_process.exitCode(); }

    QList<quint32> overlays;
    QList<quint32> pickable;
    bool translucent = false;

private:
    QProcess m_process;
};

} // namespace

TEST(SelectionOverlayX11, WithoutACompositorTheOverlayPaintsTheFrozenScreenAndIsNoPickableWindow)
{
    xcb_connection_t* conn = xcb_connect(nullptr, nullptr);
    const std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> closer(conn, xcb_disconnect);
    X11WindowServer server;
    if (xcb_connection_has_error(conn) || !server.isConnected())
        GTEST_SKIP() << "no X server reachable on DISPLAY=\"" << qgetenv("DISPLAY").constData()
                     << "\" (scripts/test starts one)";
    if (server.compositorPresent())
        GTEST_SKIP() << "a compositor runs on this display; the overlay is translucent there";

    // An ordinary window with a pattern, frozen along with the display.
    const QRect where(200, 150, 64, 48);
    auto target = std::make_unique<TestWindow>(conn, where, qRgb(0, 0, 0), false);
    target->map();
    paintQuadrants(*target);
    const quint32 targetId = target->id();

    OverlayProbe probe;
    ASSERT_TRUE(probe.start()) << "the overlay program did not come up";
    ASSERT_FALSE(probe.overlays.isEmpty());
    EXPECT_FALSE(probe.translucent);
    EXPECT_TRUE(probe.pickable.contains(targetId));
    for (quint32 overlay : probe.overlays)
        EXPECT_FALSE(probe.pickable.contains(overlay)) << "our overlay " << overlay << " is pickable";

    // With the window gone, the screen still shows it: the overlay paints the still.
    target.reset();
    sync(conn);
    QImage shown;
    const bool painted = TestSupport::waitUntil(
        [&] {
            shown = server.rootImage(where);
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
        const auto pointer = server.pointerImage();
        return pointer && pointer->image.size() == QSize(32, 32) && pointer->hotSpot == Platform::Point(15, 15);
    };
    bool crosshair = false;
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
    ASSERT_EQ(displays[1].frame, Rect(640, 0, 640, 480));

    // Red up to the seam at x 640, blue after it, 40 pixels high from root y 100.
    auto left = std::make_unique<TestWindow>(conn, QRect(600, 100, 40, 40), kRed);
    auto right = std::make_unique<TestWindow>(conn, QRect(640, 100, 40, 40), kBlue);
    left->map();
    right->map();
    left->fill(QRect(0, 0, 40, 40), kRed);
    right->fill(QRect(0, 0, 40, 40), kBlue);
    right->sync();

    std::optional<QList<SelectionCapture::FrozenScreen>> frozen;
    QObject context;
    SelectionCapture::freeze(displays, &context, [&](QList<SelectionCapture::FrozenScreen> images) { frozen = images; });
    ASSERT_TRUE(TestSupport::waitUntil([&] { return frozen.has_value(); }, 10000));
    ASSERT_EQ(frozen->size(), 2);

    // The live screen changes; the grab must still hold what was frozen.
    left.reset();
    right.reset();
    sync(conn);

    // Global points, y up: root rows 110 to 130 are y 350 to 370.
    const auto grab = SelectionCapture::grab(Rect(610, 350, 60, 20), displays, *frozen);
    ASSERT_TRUE(grab);
    EXPECT_EQ(grab->scale, 1);
    EXPECT_EQ(grab->screen.id, displays[0].id) << "equal parts: the earlier display";
    ASSERT_EQ(grab->image.size(), QSize(60, 20));
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 60; ++x)
            ASSERT_EQ(grab->image.pixel(x, y) | 0xff000000u, x < 30 ? kRed : kBlue) << x << "," << y;
    }
}
