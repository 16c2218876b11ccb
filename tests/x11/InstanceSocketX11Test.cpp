// The built program's instance socket against another program of the same user that opens more
// connections to it than the program may hold descriptors.

#include "MorvexProgram.h"
#include "TestWindow.h"

#include "Platform/Linux/LocalApplicationEvents.h"

#include "common/TestSupport.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstring>
#include <vector>

#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Becomes both the soft and the hard limit of the program. 1100 connections exceed it by 76, so
// the program could not hold them all even with no other descriptor open.
constexpr unsigned long kProgramDescriptors = 1024;
constexpr int kConnections = 1100;

// A connection to the socket at `path`, made within a few seconds; -1 when none is made.
int connectTo(const QByteArray& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    // Zeroed first, so that the copy, which stops one byte short of the array, always leaves a
    // terminating null in sun_path. A longer path would be cut and name another socket.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), std::min(size_t(path.size()), sizeof address.sun_path - 1));
    // Linux applies the send timeout to connect on a Unix stream socket too: with the listener's
    // backlog full, the call gives up after five seconds instead of blocking for good.
    const timeval timeout{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

// With the common limit of 1024 descriptors, 1100 connections held open by a client cost
// Morvex neither a full-screen capture nor a later start's hand-over.
TEST(InstanceSocket, AClientHoldingMoreConnectionsThanTheDescriptorLimitCostsNeitherACaptureNorAHandOver)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "Qt does not run on an X server here; scripts/test provides one";
    QString missing;
    if (!X11Tools::toolsInstalled({QStringLiteral("xdotool"), QStringLiteral("xclip")}, &missing))
        GTEST_SKIP() << qPrintable(missing) << " is not installed (scripts/packages.txt lists it)";
    // This side holds every connection itself.
    rlimit own{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &own), 0);
    // The test needs 1100 descriptors for the connections and leaves 200 for everything else, 1300
    // in all. Without privileges a process cannot raise its hard limit, so a lower one means a
    // skip.
    if (own.rlim_max != RLIM_INFINITY && own.rlim_max < rlim_t(kConnections + 200))
        GTEST_SKIP() << "this process may not hold " << kConnections << " connections (hard limit " << own.rlim_max << ")";
    // Only the soft limit moves, and never down: 1024 becomes 1300, while 4096 stays.
    const rlimit raised{std::max<rlim_t>(own.rlim_cur, kConnections + 200), own.rlim_max};
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &raised), 0);
    // The guards run in reverse order: the held connections close first, then the program stops
    // and the marker goes, then the X connection closes, and the limit comes back last.
    const auto restoreLimit = qScopeGuard([&] { ::setrlimit(RLIMIT_NOFILE, &own); });

    xcb_connection_t* conn = xcb_connect(nullptr, nullptr);
    ASSERT_FALSE(xcb_connection_has_error(conn));
    const auto disconnect = qScopeGuard([&] { xcb_disconnect(conn); });
    const QRect where(420, 260, 70, 50);
    const QRgb colour = qRgb(0x31, 0x7a, 0xc9);
    TestWindow marker(conn, where, colour, true);
    marker.map();
    marker.fill(QRect(QPoint(0, 0), where.size()), colour);
    marker.sync();

    MorvexProgram morvex;
    // Has to come before start(), since it takes effect in the child as it is launched. Otherwise
    // the program would inherit the limit raised above.
    morvex.limitDescriptors(kProgramDescriptors);
    morvex.start();

    const QByteArray path = QFile::encodeName(Platform::Linux::LocalApplicationEvents::socketPath());
    std::vector<int> held;
    const auto closeHeld = qScopeGuard([&] {
        for (const int fd : held)
            ::close(fd);
    });
    // A refused or timed-out connection does not fail the test; the count only explains a missing
    // capture further down.
    int notMade = 0;
    for (int i = 0; i < kConnections; ++i) {
        const int fd = connectTo(path);
        if (fd >= 0)
            held.push_back(fd);
        else
            ++notMade;
    }
    ASSERT_TRUE(morvex.isRunning()) << morvex.output().toStdString();

    X11Tools::xdotool({"key", "ctrl+shift+3"});
    QImage shot;
    // The null check comes first because a null image has no pixel to read. The mask drops the
    // alpha byte, and the centre of the marker, (454, 284), serves as a position in the shot
    // because the capture is of the full screen.
    const bool captured = TestSupport::waitUntil(
        [&] { return !(shot = X11Tools::clipboardImage()).isNull() && (shot.pixel(where.center()) & 0xffffff) == (colour & 0xffffff); },
        30000);
    EXPECT_TRUE(captured) << "no capture on the clipboard; " << notMade << " of " << kConnections
                          << " connections were not made: " << morvex.output().toStdString();

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString image = folder.filePath(QStringLiteral("handed.png"));
    QImage pixels(30, 20, QImage::Format_RGB32);
    pixels.fill(Qt::blue);
    ASSERT_TRUE(pixels.save(image));
    // The connections are still held here, so the second start has to get through beside them. It
    // shares the first program's settings folder.
    QProcess second;
    second.setProcessEnvironment(TestSupport::morvexEnvironment(morvex.configFolder()));
    second.start(TestSupport::morvexExecutable(), {image});
    ASSERT_TRUE(second.waitForFinished(60000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
    // The window is looked for under the first program's process id, so a second start that opened
    // the file itself would not pass.
    EXPECT_TRUE(TestSupport::waitUntil(
        [&] { return !X11Tools::visibleWindows(morvex.pid(), QStringLiteral("^handed\\.png$")).isEmpty(); }, 30000))
        << "the handed-over file did not open: " << morvex.output().toStdString();
    EXPECT_TRUE(morvex.isRunning()) << morvex.output().toStdString();
}
