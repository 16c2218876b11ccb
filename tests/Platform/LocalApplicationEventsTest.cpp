#include "Platform/Linux/LocalApplicationEvents.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <gtest/gtest.h>

#include <QDir>
#include <QScopeGuard>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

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

// Hands `request` over from a thread of its own, as a second start would, while this thread's
// event loop serves it.
LocalApplicationEvents::HandOver handOverServed(const Platform::LaunchRequest& request)
{
    std::atomic<int> handOver{-1};
    std::thread secondStart([&] { handOver = int(LocalApplicationEvents::handOver(request)); });
    QDeadlineTimer deadline(60000);
    while (handOver < 0 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    secondStart.join();
    return LocalApplicationEvents::HandOver(handOver.load());
}

// A request holds up to maximumRequestFiles files in up to maximumRequestBytes: one within both
// arrives whole, and of one beyond either the first files that fit are handed over.
TEST(LocalApplicationEvents, AHandOverArrivesWholeWithinTheBoundsOfARequestAndWithItsFirstFilesBeyond)
{
    LocalApplicationEvents instance;
    ASSERT_EQ(instance.claimInstance({}), ApplicationEvents::Role::primary);
    QList<QUrl> received;
    int requests = 0;
    QObject::connect(&instance, &ApplicationEvents::openFilesRequested, [&](const QList<QUrl>& files) {
        received = files;
        ++requests;
    });
    const auto filesIn = [](int count, int nameLength) {
        QList<QUrl> files;
        const QString folder = QStringLiteral("/home/user/Pictures/") + QString(nameLength, QLatin1Char('s')) + QLatin1Char('/');
        while (files.size() < count)
            files.append(QUrl::fromLocalFile(folder + QStringLiteral("shot %1.png").arg(files.size())));
        return files;
    };
    // The files of "open" that fit: a line each, and the request's two more.
    const auto fitting = [](const QList<QUrl>& files) {
        qsizetype bytes = 5 + 1;
        qsizetype count = 0;
        while (count < files.size() && count < LocalApplicationEvents::maximumRequestFiles
               && bytes + files[count].toEncoded().size() + 1 <= LocalApplicationEvents::maximumRequestBytes)
            bytes += files[count++].toEncoded().size() + 1;
        return count;
    };
    const struct {
        const char* name;
        QList<QUrl> files;
        qsizetype expected;
    } cases[] = {
        {"the most files a request holds", filesIn(int(LocalApplicationEvents::maximumRequestFiles), 180),
         LocalApplicationEvents::maximumRequestFiles},
        // Some 1.5 MiB of paths, as a selection of thousands of files handed to a second start.
        {"thousands of files", filesIn(6600, 180), LocalApplicationEvents::maximumRequestFiles},
        {"a hundred names of 30 KiB", filesIn(100, 30 * 1024), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        received.clear();
        requests = 0;
        const qsizetype expected = c.expected ? c.expected : fitting(c.files);
        ASSERT_GT(expected, 0);
        Platform::LaunchRequest request;
        request.files = c.files;
        EXPECT_EQ(handOverServed(request), LocalApplicationEvents::HandOver::taken);
        EXPECT_EQ(requests, 1);
        EXPECT_EQ(received, c.files.mid(0, expected));
    }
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

// A connection to the instance's socket as any program of the user's may make one; -1 when
// there is nothing to connect to.
int connectToInstance()
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(LocalApplicationEvents::socketPath());
    std::memcpy(address.sun_path, name.constData(), std::min(size_t(name.size()), sizeof address.sun_path - 1));
    const timeval timeout{20, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// What the instance answers on a connection until it closes it, read while this thread's event
// loop serves the instance; `closed` says whether it closed within the time.
struct Answer {
    QByteArray bytes;
    bool closed = false;
};

Answer answerOn(int fd, int timeoutMs = 30000)
{
    Answer answer;
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        char buffer[256];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n > 0) {
            answer.bytes.append(buffer, n);
        } else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
            answer.closed = true;
            return answer;
        } else {
            pollfd ready{fd, POLLIN, 0};
            ::poll(&ready, 1, 10);
        }
    }
    return answer;
}

// The descriptors of this process, by their numbers.
std::vector<int> openDescriptors()
{
    std::vector<int> out;
    for (const QString& entry : QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System))
        out.push_back(entry.toInt());
    return out;
}

// The listening socket at `path` among this process's descriptors; -1 when there is none.
int listeningSocketAt(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    for (const int fd : openDescriptors()) {
        sockaddr_un address{};
        socklen_t length = sizeof address;
        int listening = 0;
        socklen_t size = sizeof listening;
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0 && address.sun_family == AF_UNIX
            && QByteArray(address.sun_path) == name && ::getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &size) == 0
            && listening)
            return fd;
    }
    return -1;
}

// A running instance that counts what it was asked for.
class ServingInstance : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(instance.claimInstance({}), ApplicationEvents::Role::primary);
        QObject::connect(&instance, &ApplicationEvents::reopenRequested, [this] { ++reopens; });
        QObject::connect(&instance, &ApplicationEvents::openFilesRequested, [this](const QList<QUrl>&) { ++opens; });
    }

    LocalApplicationEvents instance;
    int reopens = 0;
    int opens = 0;
};

// A peer that sends more than a request may hold is answered "refused" once it has and
// dropped; the instance reads no further, keeps nothing of it, and serves the next start.
TEST_F(ServingInstance, ARequestBeyondItsBoundsIsRefusedOnceItPassesThemAndNothingOfItIsKept)
{

    QByteArray flood = "open\n";
    const QByteArray line = "file:///home/user/Pictures/" + QByteArray(180, 's') + "/shot.png\n";
    while (flood.size() < (qsizetype(20) << 20))
        flood += line;
    QByteArray tooManyFiles = "open\n";
    for (qsizetype i = 0; i <= LocalApplicationEvents::maximumRequestFiles; ++i)
        tooManyFiles += "file:///tmp/a.png\n";
    tooManyFiles += "\n";
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"20 MB of file lines, never ended", flood},
        {"one file more than a request holds, in a few kilobytes", tooManyFiles},
        {"a line longer than any file's URL", "open\n" + QByteArray(100 * 1024, 'a')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int fd = connectToInstance();
        ASSERT_GE(fd, 0);
        std::atomic<qsizetype> sent{0};
        std::thread sender([&] {
            while (sent < c.bytes.size()) {
                const ssize_t n = ::send(fd, c.bytes.constData() + sent, size_t(std::min<qsizetype>(64 * 1024, c.bytes.size() - sent)),
                                         MSG_NOSIGNAL);
                if (n <= 0)
                    break;
                sent += n;
            }
        });
        const Answer answer = answerOn(fd);
        sender.join();
        ::close(fd);
        EXPECT_EQ(answer.bytes, QByteArray("refused\n"));
        EXPECT_TRUE(answer.closed);
        // What the kernel buffers between the two ends comes on top of what the instance read.
        EXPECT_LE(sent, LocalApplicationEvents::maximumRequestBytes + (qsizetype(4) << 20))
            << "the instance went on reading: " << sent << " bytes";
    }
    EXPECT_EQ(opens + reopens, 0);
    EXPECT_EQ(handOverServed({}), LocalApplicationEvents::HandOver::taken);
    EXPECT_EQ(reopens, 1);
}

// A peer that says nothing, or trickles a byte at a time, is dropped a few seconds on.
TEST_F(ServingInstance, APeerThatFallsSilentOrTricklesItsRequestIsDropped)
{
    const int silent = connectToInstance();
    const int trickling = connectToInstance();
    ASSERT_GE(silent, 0);
    ASSERT_GE(trickling, 0);
    ASSERT_EQ(::send(trickling, "open\n", 5, MSG_NOSIGNAL), 5);
    std::atomic<bool> stop{false};
    std::thread trickle([&] {
        while (!stop && ::send(trickling, "a", 1, MSG_NOSIGNAL) == 1)
            QThread::msleep(100);
    });
    const Answer fromSilent = answerOn(silent);
    const Answer fromTrickling = answerOn(trickling);
    stop = true;
    trickle.join();
    ::close(silent);
    ::close(trickling);
    EXPECT_TRUE(fromSilent.closed);
    EXPECT_TRUE(fromTrickling.closed);
    EXPECT_EQ(fromSilent.bytes, QByteArray());
    EXPECT_EQ(fromTrickling.bytes, QByteArray());
    EXPECT_EQ(opens + reopens, 0);
}

// While maximumPeers are served, one more is answered "busy" at once; a start that is told so
// tries again and gets through once a peer has gone.
TEST_F(ServingInstance, PeersBeyondTheCapAreAnsweredBusyAndAStartGetsThroughOnceOneGoes)
{
    // All wait to be taken before the instance takes any: the first ones are its peers.
    std::vector<int> held;
    for (int i = 0; i < LocalApplicationEvents::maximumPeers; ++i)
        held.push_back(connectToInstance());
    std::vector<int> beyond;
    for (int i = 0; i < 3; ++i)
        beyond.push_back(connectToInstance());
    const auto closeAll = qScopeGuard([&] {
        for (const int fd : held)
            ::close(fd);
        for (const int fd : beyond)
            ::close(fd);
    });
    ASSERT_EQ(std::count(held.begin(), held.end(), -1) + std::count(beyond.begin(), beyond.end(), -1), 0);
    for (const int fd : beyond) {
        const Answer answer = answerOn(fd);
        EXPECT_EQ(answer.bytes, QByteArray("busy\n"));
        EXPECT_TRUE(answer.closed);
    }
    EXPECT_EQ(handOverServed({}), LocalApplicationEvents::HandOver::taken);
    EXPECT_EQ(reopens, 1);
}

// A listening socket that fails (here shut down under the instance) is replaced by a fresh one
// at the same path, and starts hand over again.
TEST_F(ServingInstance, TheSocketListensAgainAfterItFailed)
{
    const int listening = listeningSocketAt(LocalApplicationEvents::socketPath());
    ASSERT_GE(listening, 0);
    ASSERT_EQ(::shutdown(listening, SHUT_RDWR), 0);
    auto result = LocalApplicationEvents::HandOver::noInstance;
    const QDeadlineTimer deadline(30000);
    while (!deadline.hasExpired() && (result = handOverServed({})) != LocalApplicationEvents::HandOver::taken)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    EXPECT_EQ(result, LocalApplicationEvents::HandOver::taken);
    EXPECT_EQ(reopens, 1);
    EXPECT_TRUE(QFileInfo::exists(LocalApplicationEvents::socketPath()));
}

// Near the descriptor limit, and with none left at all, a connection is answered "busy" and
// closed: it costs that connection, the socket serves on.
TEST_F(ServingInstance, WithDescriptorsRunningOutAConnectionIsTurnedAwayAndTheSocketServesOn)
{
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    for (const bool noneLeft : {false, true}) {
        SCOPED_TRACE(noneLeft ? "none left" : "near the limit");
        const int client = connectToInstance();
        ASSERT_GE(client, 0);
        const std::vector<int> open = openDescriptors();
        const int highest = *std::max_element(open.begin(), open.end());
        // Every descriptor below the highest is taken, so that a limit just above it leaves as
        // few as it seems to.
        std::vector<int> fillers;
        for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) {
            if (fd > highest) {
                ::close(fd);
                break;
            }
            fillers.push_back(fd);
        }
        struct rlimit low = saved;
        low.rlim_cur = rlim_t(highest + 1 + (noneLeft ? 0 : 16));
        ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
        const Answer answer = answerOn(client);
        for (const int fd : fillers)
            ::close(fd);
        ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);
        ::close(client);
        EXPECT_EQ(answer.bytes, QByteArray("busy\n"));
        EXPECT_TRUE(answer.closed);
        EXPECT_EQ(handOverServed({}), LocalApplicationEvents::HandOver::taken);
    }
    EXPECT_EQ(reopens, 2);
}

} // namespace
