#include "Platform/Linux/LocalApplicationEvents.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <thread>

namespace {

using Platform::ApplicationEvents;
using Platform::Linux::LocalApplicationEvents;

// A socket file bound by a process that went away without removing it.
void leaveStaleSocket(const QString& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    ASSERT_LT(size_t(name.size()), sizeof address.sun_path);
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
}

TEST(LocalApplicationEvents, TheFirstStartServesFromThePrivateRuntimeFolderAlsoOverALeftOverSocket)
{
    const QString path = LocalApplicationEvents::socketPath();
    EXPECT_EQ(QFileInfo(path).absolutePath(), qEnvironmentVariable("XDG_RUNTIME_DIR"));
    for (const bool stale : {false, true}) {
        SCOPED_TRACE(stale ? "left-over socket" : "no socket");
        QFile::remove(path);
        if (stale) {
            leaveStaleSocket(path);
            ASSERT_TRUE(QFileInfo::exists(path));
        }
        LocalApplicationEvents events;
        EXPECT_EQ(events.claimInstance({}), ApplicationEvents::Role::primary);
        EXPECT_TRUE(QFileInfo::exists(path));
    }
}

TEST(LocalApplicationEvents, AHandOverOfAnyLengthArrivesWhole)
{
    LocalApplicationEvents instance;
    ASSERT_EQ(instance.claimInstance({}), ApplicationEvents::Role::primary);
    QList<QUrl> received;
    int requests = 0;
    QObject::connect(&instance, &ApplicationEvents::openFilesRequested, [&](const QList<QUrl>& files) {
        received = files;
        ++requests;
    });

    // Some 1.5 MiB of paths, as a selection of thousands of files handed to a second start.
    Platform::LaunchRequest request;
    const QString folder = QStringLiteral("/home/user/Pictures/") + QString(180, QLatin1Char('s')) + QLatin1Char('/');
    while (request.files.size() * 240 < 3 * (1 << 19))
        request.files.append(QUrl::fromLocalFile(folder + QStringLiteral("shot %1.png").arg(request.files.size())));

    std::atomic<int> handOver{-1};
    std::thread secondStart([&] { handOver = int(LocalApplicationEvents::handOver(request)); });
    QDeadlineTimer deadline(20000);
    while (handOver < 0 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    secondStart.join();
    EXPECT_EQ(handOver, int(LocalApplicationEvents::HandOver::taken));
    EXPECT_EQ(requests, 1);
    EXPECT_EQ(received, request.files);
}

} // namespace
