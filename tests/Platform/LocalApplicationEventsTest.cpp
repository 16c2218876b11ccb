#include "Platform/Linux/LocalApplicationEvents.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <latch>
#include <memory>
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

TEST(LocalApplicationEvents, OfTwoStartsAtTheSameInstantExactlyOneServesAndTheOtherHandsOver)
{
    using Role = ApplicationEvents::Role;
    // Each start on a thread of its own with its own event loop, as two processes would be;
    // both claim at once. The one that serves answers the other until it has its answer.
    struct Start {
        std::atomic<int> role{-1};
        std::atomic<int> reopens{0};
    };
    int primaries = 0;
    int handedOver = 0;
    int answered = 0;
    for (int round = 0; round < 100; ++round) {
        QFile::remove(LocalApplicationEvents::socketPath());
        Start starts[2];
        std::latch together(2);
        std::atomic<int> claimed{0};
        std::unique_ptr<QThread> threads[2];
        for (Start& start : starts) {
            threads[&start - starts].reset(QThread::create([&start, &together, &claimed] {
                LocalApplicationEvents events;
                QObject::connect(&events, &ApplicationEvents::reopenRequested, [&start] { ++start.reopens; });
                together.arrive_and_wait();
                const Role role = events.claimInstance({});
                start.role = int(role);
                ++claimed;
                QDeadlineTimer deadline(30000);
                while (role == Role::primary && claimed < 2 && !deadline.hasExpired())
                    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            }));
            threads[&start - starts]->start();
        }
        for (auto& thread : threads)
            ASSERT_TRUE(thread->wait(QDeadlineTimer(60000)));
        for (const Start& start : starts) {
            primaries += start.role == int(Role::primary);
            handedOver += start.role == int(Role::handedOver);
            answered += start.reopens;
        }
    }
    EXPECT_EQ(primaries, 100) << "rounds with two primaries: " << primaries - 100;
    EXPECT_EQ(handedOver, 100);
    EXPECT_EQ(answered, 100) << "every second start's reopen reaches the one that serves";
}

} // namespace
