/*
 * Checks the native capture against a real window of one known colour, first by screen rectangle
 * and then by window id. Each capture is a future that await turns into an image, and size and
 * centre pixel are compared. At the end the capture's output folder must hold no files.
 */
#include "TestWindow.h"

#include "Capture/NativeScreenCapture.h"
#include "common/TestSupport.h"

#include <QDir>
#include <QStandardPaths>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

QImage await(QFuture<QImage> future)
{
    EXPECT_TRUE(TestSupport::waitUntil([&] { return future.isFinished(); }, 20000));
    // result() would block on an unfinished future, so a timeout gives a null image, which then
    // fails the caller's size check.
    return future.isFinished() ? future.result() : QImage();
}

} // namespace

TEST(NativeScreenCaptureX11, ImportTakesARectangleAndAWindow)
{
    if (QStandardPaths::findExecutable(QStringLiteral("import")).isEmpty())
        GTEST_SKIP() << "ImageMagick's import is not installed (scripts/packages.txt lists imagemagick)";
    xcb_connection_t* conn = xcb_connect(nullptr, nullptr);
    // Declared before the window, so the window is destroyed while the connection is still open. A
    // connection in error has to be released as well.
    const std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> closer(conn, xcb_disconnect);
    if (xcb_connection_has_error(conn))
        GTEST_SKIP() << "no X server reachable (scripts/test starts one)";

    TestWindow target(conn, QRect(120, 90, 50, 40), qRgb(0x10, 0x90, 0xE0), false);
    target.map();
    target.fill(QRect(0, 0, 50, 40), qRgb(0x10, 0x90, 0xE0));
    target.sync();

    // Lies wholly inside the window, which covers x 120 to 169 and y 90 to 129.
    const QImage area = await(NativeScreenCapture::displayRect(Platform::Rect(125, 95, 20, 10), false));
    ASSERT_EQ(area.size(), QSize(20, 10));
    EXPECT_EQ(area.pixel(10, 5) & 0xffffff, qRgb(0x10, 0x90, 0xE0) & 0xffffff);

    const QImage window = await(NativeScreenCapture::window(target.id()));
    ASSERT_EQ(window.size(), QSize(50, 40));
    EXPECT_EQ(window.pixel(25, 20) & 0xffffff, qRgb(0x10, 0x90, 0xE0) & 0xffffff);
    EXPECT_TRUE(QDir(NativeScreenCapture::outputFolder()).entryList(QDir::Files).isEmpty());
}
