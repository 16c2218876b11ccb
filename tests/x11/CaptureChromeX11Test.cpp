/*
 * Checks on a live X server that registered windows stay out of screen grabs and return
 * afterwards. The fixture puts a green backdrop on the screen, and each test lays a panel of
 * another colour over it. Reading one pixel of the root image then tells which is seen: green
 * means the panel is hidden, its own colour that it shows. Changes reach the screen
 * asynchronously, so the tests wait for a colour before relying on it.
 */
#include "TestWindow.h"

#include "Capture/CaptureChrome.h"
#include "Platform/Services.h"
#include "Platform/X11/X11WindowServer.h"
#include "common/TestSupport.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

class CaptureChromeX11Test : public testing::Test {
protected:
    void SetUp() override
    {
        // A skip here leaves the pointers null and the test body unrun, but TearDown() still runs,
        // hence its check of the connection.
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "Qt does not run on an X server here (platform " << qPrintable(QGuiApplication::platformName())
                         << "); scripts/test provides one";
        conn = xcb_connect(nullptr, nullptr);
        server = std::make_shared<Platform::X11::X11WindowServer>();
        ASSERT_TRUE(server->isConnected());
        Platform::services().install<Platform::WindowServer>(server);
        backdrop = std::make_unique<TestWindow>(conn, QRect(300, 300, 300, 200), qRgb(0, 200, 0));
        backdrop->map();
    }
    void TearDown() override
    {
        // The backdrop was made on this connection, so it goes before the connection is closed.
        backdrop.reset();
        if (conn)
            xcb_disconnect(conn);
    }
    QRgb at(int x, int y) { return server->rootImage(QRect(x, y, 1, 1)).pixel(0, 0); }

    // A frameless window of one colour that the window manager leaves alone, like our panels.
    static std::unique_ptr<QWidget> panel(const QRect& geometry, QColor colour)
    {
        // Qt's X11 backend makes tool tips override-redirect windows, so no window manager moves
        // or decorates them and the geometry holds to the pixel.
        auto w = std::make_unique<QWidget>(nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
        w->setGeometry(geometry);
        QPalette palette = w->palette();
        palette.setColor(QPalette::Window, colour);
        w->setPalette(palette);
        w->setAutoFillBackground(true);
        return w;
    }

    xcb_connection_t* conn = nullptr;
    std::shared_ptr<Platform::X11::X11WindowServer> server;
    std::unique_ptr<TestWindow> backdrop;
};

// Counts the times a window reached the screen.
class ExposeCounter : public QObject {
public:
    int exposures = 0;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Expose events also arrive when a window stops being exposed, so isExposed() picks out
        // the appearances. The filter may only be installed on a QWindow, because of the cast.
        if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed())
            ++exposures;
        return false;
    }
};

} // namespace

TEST_F(CaptureChromeX11Test, RegisteredWindowIsAbsentFromAFreshGrabAndComesBack)
{
    const QRgb magenta = qRgb(200, 0, 200);
    auto own = panel(QRect(350, 350, 40, 40), QColor(magenta));
    CaptureChrome::registerWindow(own.get());
    own->show();
    // Without first seeing the panel on the screen, the green pixel below could simply mean that
    // it had not been drawn yet.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return at(360, 360) == magenta; }));

    // The grab runs inside the call, while the panel is concealed, and its result is passed out.
    // The point (360, 360) lies in both the panel and the backdrop, so hiding one uncovers the
    // other.
    const QRgb seen = CaptureChrome::excludedFromCapture([&] { return at(360, 360); });
    EXPECT_EQ(seen, qRgb(0, 200, 0));
    EXPECT_TRUE(own->isVisible());
    EXPECT_TRUE(TestSupport::waitUntil([&] { return at(360, 360) == magenta; }));
}

TEST_F(CaptureChromeX11Test, WindowShownDuringAGrabStaysOutOfIt)
{
    const QRgb blue = qRgb(0, 0, 220);
    auto late = panel(QRect(450, 350, 40, 40), QColor(blue));
    CaptureChrome::registerWindow(late.get());

    // Forces the native window into being; before that windowHandle() is null, and the filter must
    // be in place before show() to count the first exposure.
    late->winId();
    ExposeCounter counter;
    late->windowHandle()->installEventFilter(&counter);

    CaptureChrome::setHiddenFromCaptures(true);
    late->show();
    // Concealed as soon as the server has mapped it: the grab keeps seeing the backdrop.
    EXPECT_TRUE(TestSupport::waitUntil([&] { return counter.exposures > 0 && !late->windowHandle()->isExposed(); }));
    // Several rounds give a late event or repaint the chance to bring the window back into view.
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
        server->settle();
        EXPECT_EQ(at(460, 360), qRgb(0, 200, 0));
    }
    // Lifting the hiding must reveal the window without another show().
    CaptureChrome::setHiddenFromCaptures(false);
    EXPECT_TRUE(TestSupport::waitUntil([&] { return at(460, 360) == blue; }));
}
