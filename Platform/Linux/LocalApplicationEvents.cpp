#include "Platform/Linux/LocalApplicationEvents.h"

#include "Platform/Log.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

namespace Platform::Linux {

namespace {

constexpr int handOverTimeoutSeconds = 5;
// How long a start answered "busy" keeps trying: longer than a peer may take.
constexpr int busyRetryTimeoutMs = 10000;
constexpr unsigned long busyRetryMs = 50;
constexpr int listenBacklog = 64;
// After a connection found no descriptor and the reserve was spent too, and after a socket that
// could not be made, the next try waits this long.
constexpr int acceptRetryMs = 100;
constexpr int listenRetryMs = 1000;
// How long a start that finds the lock held waits for its holder to listen.
constexpr int claimTimeoutMs = 10000;
constexpr unsigned long claimRetryMs = 20;
// One line holds one file URL; a path the system accepts is far shorter, even escaped.
constexpr qsizetype maxLineBytes = 64 * 1024;
const QByteArray reopenVerb = "reopen";
const QByteArray openVerb = "open";
const QByteArray acknowledgement = "ok\n";
const QByteArray busyAnswer = "busy\n";
const QByteArray refusedAnswer = "refused\n";

// The folder of the socket, made owner-only when we make it; nothing when it is not ours.
QString privateRuntimeFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir())
        return runtime;
    const QString folder = QDir::tempPath() + QStringLiteral("/morvex-%1").arg(::getuid());
    ::mkdir(QFile::encodeName(folder).constData(), 0700);
    struct stat info {};
    if (::lstat(QFile::encodeName(folder).constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid()
        || (info.st_mode & 077) != 0)
        return {};
    return folder;
}

bool peerIsThisUser(int fd)
{
    struct ucred credentials {};
    socklen_t size = sizeof credentials;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
        return false;
    return credentials.uid == ::getuid();
}

// How many more descriptors the process may open under its soft limit; none when that cannot
// be told (not even the count's own descriptor is left).
rlim_t descriptorsLeft()
{
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return 0;
    if (limit.rlim_cur == RLIM_INFINITY)
        return std::numeric_limits<rlim_t>::max();
    DIR* folder = ::opendir("/proc/self/fd");
    if (!folder)
        return 0;
    rlim_t open = 0;
    while (const dirent* entry = ::readdir(folder)) {
        if (entry->d_name[0] != '.')
            ++open;
    }
    ::closedir(folder);
    open -= open > 0 ? 1 : 0; // the folder's own
    return open < limit.rlim_cur ? limit.rlim_cur - open : 0;
}

// A short answer to a peer that is about to be closed, never waited on: one it does not read
// is its loss.
void answer(int fd, const QByteArray& text)
{
    (void)::send(fd, text.constData(), size_t(text.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
}

void answerAndClose(int fd, const QByteArray& text)
{
    answer(fd, text);
    ::close(fd);
}

bool fillAddress(const QByteArray& path, sockaddr_un* address)
{
    address->sun_family = AF_UNIX;
    if (path.isEmpty() || size_t(path.size()) >= sizeof address->sun_path)
        return false;
    std::memcpy(address->sun_path, path.constData(), size_t(path.size()));
    return true;
}

struct Descriptor {
    int fd;
    ~Descriptor() { ::close(fd); }
};

bool sendAll(int fd, const QByteArray& data)
{
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t n = ::send(fd, data.constData() + done, size_t(data.size() - done), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false; // a time-out too: the instance stopped reading
        done += n;
    }
    return true;
}

// The request as sent: as many of its files as one request may hold, the first ones. Morvex
// opens only a few files at a time anyway and says how many it left.
QByteArray encode(const LaunchRequest& request)
{
    if (request.files.isEmpty())
        return reopenVerb + "\n\n";
    QByteArray out = openVerb + '\n';
    qsizetype files = 0;
    for (const QUrl& file : request.files) {
        const QByteArray line = file.toEncoded() + '\n';
        if (line.size() > maxLineBytes)
            continue; // names no file the system would open
        const bool full = files == LocalApplicationEvents::maximumRequestFiles
            || out.size() + line.size() + 1 > LocalApplicationEvents::maximumRequestBytes;
        if (full)
            break;
        out += line;
        ++files;
    }
    return out + '\n';
}

enum class Lock { taken, held, unavailable };

// Takes the lock file's lock without waiting; `fd` is its descriptor when taken. Closed on
// exec, so nothing Morvex starts keeps the claim alive after it.
Lock tryLock(const QString& path, int* fd)
{
    *fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (*fd < 0)
        return Lock::unavailable;
    if (::flock(*fd, LOCK_EX | LOCK_NB) == 0)
        return Lock::taken;
    const int error = errno;
    ::close(*fd);
    *fd = -1;
    return error == EWOULDBLOCK ? Lock::held : Lock::unavailable;
}

} // namespace

// The claim of the instance for as long as it lives.
class LocalApplicationEvents::ClaimLock {
public:
    explicit ClaimLock(int fd) : m_fd(fd) {}
    ~ClaimLock() { ::close(m_fd); }
    ClaimLock(const ClaimLock&) = delete;
    ClaimLock& operator=(const ClaimLock&) = delete;

private:
    int m_fd;
};

// One connection, from its acceptance to its answer: it reads as the bytes come, keeps the
// files of its request, and ends when the request is whole, goes beyond what a request may
// hold, falls silent, or the peer goes.
class LocalApplicationEvents::Peer : public QObject {
public:
    Peer(int fd, LocalApplicationEvents* owner)
        : QObject(owner), m_owner(owner), m_fd(fd), m_notifier(new QSocketNotifier(qintptr(fd), QSocketNotifier::Read, this)),
          m_deadline(new QTimer(this))
    {
        ++m_owner->m_peers;
        connect(m_notifier, &QSocketNotifier::activated, this, &Peer::read);
        m_deadline->setSingleShot(true);
        connect(m_deadline, &QTimer::timeout, this, [this] {
            // What came while the event loop was held up still counts.
            read();
            end({});
        });
        m_deadline->start(peerTimeoutMs);
    }
    ~Peer() override { ::close(m_fd); }
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    void read()
    {
        char buffer[16 * 1024];
        while (!m_ended) {
            const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                return;
            if (n <= 0) {
                end({}); // gone before its request was whole
                return;
            }
            m_bytes += n;
            if (m_bytes > maximumRequestBytes) {
                end(refusedAnswer);
                return;
            }
            m_partial.append(buffer, n);
            takeLines();
        }
    }

private:
    void takeLines()
    {
        qsizetype start = 0;
        for (qsizetype newline; (newline = m_partial.indexOf('\n', start)) >= 0; start = newline + 1) {
            const QByteArray line = m_partial.mid(start, newline - start);
            if (!m_verb) {
                if (!line.isEmpty())
                    m_verb = line;
                continue;
            }
            if (!line.isEmpty()) {
                if (++m_lines > maximumRequestFiles) {
                    end(refusedAnswer);
                    return;
                }
                const QUrl url = QUrl::fromEncoded(line);
                if (url.isLocalFile())
                    m_files.append(url);
                continue;
            }
            // An empty line ends the request.
            const QByteArray verb = *m_verb;
            const QList<QUrl> files = std::exchange(m_files, {});
            end(acknowledgement);
            m_owner->requested(verb, files);
            return;
        }
        m_partial.remove(0, start);
        if (m_partial.size() > maxLineBytes)
            end(refusedAnswer);
    }

    // Answers (when there is an answer), stops listening and goes; the descriptor closes with it.
    void end(const QByteArray& text)
    {
        if (m_ended)
            return;
        m_ended = true;
        --m_owner->m_peers;
        if (!text.isEmpty())
            answer(m_fd, text);
        m_notifier->setEnabled(false);
        m_deadline->stop();
        m_partial.clear();
        m_files.clear();
        deleteLater();
    }

    LocalApplicationEvents* m_owner;
    int m_fd;
    QSocketNotifier* m_notifier;
    QTimer* m_deadline;
    QByteArray m_partial; // a line not yet ended
    std::optional<QByteArray> m_verb;
    QList<QUrl> m_files;
    qsizetype m_bytes = 0;
    qsizetype m_lines = 0;
    bool m_ended = false;
};

LocalApplicationEvents::LocalApplicationEvents(QObject* parent) : ApplicationEvents(parent)
{
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) { emit sessionEnding(); });
    }
}

LocalApplicationEvents::~LocalApplicationEvents()
{
    // The socket goes while the claim is held: a start that takes the claim next makes its own.
    if (m_socket >= 0) {
        closeSocket();
        ::unlink(QFile::encodeName(m_path).constData());
    }
    if (m_reserve >= 0)
        ::close(m_reserve);
}

QString LocalApplicationEvents::socketPath()
{
    const QString folder = privateRuntimeFolder();
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/morvex.socket");
}

ApplicationEvents::Role LocalApplicationEvents::claimInstance(const LaunchRequest& request)
{
    const QString path = socketPath();
    if (path.isEmpty()) {
        Platform::logFailure(QStringLiteral("Morvex: no private folder for the instance socket; running on its own"));
        return Role::primary;
    }
    const QString lockPath = QFileInfo(path).absolutePath() + QStringLiteral("/morvex.lock");
    // The holder of the lock may be on its way to listening: it is asked until it answers, or
    // until it is gone and the lock is free.
    const QDeadlineTimer deadline(claimTimeoutMs);
    for (;;) {
        int fd = -1;
        const Lock lock = tryLock(lockPath, &fd);
        if (lock == Lock::taken) {
            m_claim = std::make_unique<ClaimLock>(fd);
            return listen(path); // over a socket left behind by an instance that died
        }
        switch (handOver(request)) {
        case HandOver::taken:
            return Role::handedOver;
        case HandOver::unanswered:
            return Role::unanswered; // a live instance: never take its socket away
        case HandOver::noInstance:
            break;
        }
        if (lock == Lock::unavailable) {
            // Without a lock to hold, a socket nobody answers on is taken over as before.
            Platform::logFailure(QStringLiteral("Morvex: the instance lock cannot be taken: ") + lockPath);
            return listen(path);
        }
        if (deadline.hasExpired())
            return Role::unanswered;
        QThread::msleep(claimRetryMs);
    }
}

ApplicationEvents::Role LocalApplicationEvents::listen(const QString& path)
{
    m_path = path;
    if (m_reserve < 0)
        m_reserve = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (!openSocket())
        Platform::logFailure(QStringLiteral("Morvex: could not listen on the instance socket; running on its own"));
    return Role::primary;
}

// A fresh socket at the path, in place of whatever was there: the path is ours while the claim
// is held (or, without a lock, nobody answered on it).
bool LocalApplicationEvents::openSocket()
{
    const QByteArray name = QFile::encodeName(m_path);
    sockaddr_un address{};
    if (!fillAddress(name, &address))
        return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    ::unlink(name.constData());
    // The folder is the owner's alone; the socket is too.
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || ::chmod(name.constData(), 0600) != 0
        || ::listen(fd, listenBacklog) != 0) {
        ::close(fd);
        return false;
    }
    m_socket = fd;
    m_notifier = new QSocketNotifier(qintptr(fd), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &LocalApplicationEvents::acceptPending);
    return true;
}

void LocalApplicationEvents::closeSocket()
{
    if (m_notifier) {
        // Called from its own signal too: it goes once that has returned.
        m_notifier->setEnabled(false);
        m_notifier->deleteLater();
        m_notifier = nullptr;
    }
    if (m_socket >= 0)
        ::close(m_socket);
    m_socket = -1;
}

void LocalApplicationEvents::listenAgain()
{
    closeSocket();
    if (openSocket())
        return;
    QTimer::singleShot(listenRetryMs, this, [this] {
        if (m_socket < 0)
            listenAgain();
    });
}

void LocalApplicationEvents::acceptPending()
{
    while (m_socket >= 0) {
        const int fd = ::accept4(m_socket, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd >= 0) {
            take(fd);
            continue;
        }
        const int error = errno;
        if (error == EINTR || error == ECONNABORTED || error == EPROTO)
            continue;
        if (error == EAGAIN || error == EWOULDBLOCK) {
            // Nothing to take, but a socket the system reports hung up (shut down under us) or in
            // error takes nothing ever again, and wakes its notifier for ever.
            pollfd state{m_socket, POLLIN, 0};
            if (::poll(&state, 1, 0) > 0 && (state.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
                Platform::logFailure(QStringLiteral("Morvex: the instance socket hung up; listening on a fresh one"));
                listenAgain();
            }
            return;
        }
        if (error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM) {
            if (turnAwayThroughReserve())
                continue;
            // Not even the reserve: the connection waits, and so does the next try.
            m_notifier->setEnabled(false);
            QTimer::singleShot(acceptRetryMs, this, [this] {
                if (m_notifier)
                    m_notifier->setEnabled(true);
                acceptPending();
            });
            return;
        }
        Platform::logFailure(QStringLiteral("Morvex: the instance socket failed (%1); listening on a fresh one")
                                 .arg(QString::fromLocal8Bit(std::strerror(error))));
        listenAgain();
        return;
    }
}

void LocalApplicationEvents::take(int fd)
{
    if (!peerIsThisUser(fd)) {
        ::close(fd);
        return;
    }
    if (m_peers >= maximumPeers || descriptorsLeft() < rlim_t(reservedDescriptors)) {
        answerAndClose(fd, busyAnswer);
        return;
    }
    auto* peer = new Peer(fd, this);
    peer->read();
}

// With no descriptor left the reserve is given up for a moment to take the connection, which is
// answered "busy" and closed: it costs that connection and nothing else.
bool LocalApplicationEvents::turnAwayThroughReserve()
{
    if (m_reserve < 0)
        m_reserve = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (m_reserve < 0)
        return false;
    ::close(m_reserve);
    const int fd = ::accept4(m_socket, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd >= 0)
        answerAndClose(fd, busyAnswer);
    m_reserve = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    return fd >= 0;
}

void LocalApplicationEvents::requested(const QByteArray& verb, const QList<QUrl>& files)
{
    if (verb == openVerb && !files.isEmpty())
        emit openFilesRequested(files);
    else if (verb == openVerb || verb == reopenVerb)
        emit reopenRequested();
}

LocalApplicationEvents::HandOver LocalApplicationEvents::handOver(const LaunchRequest& request)
{
    sockaddr_un address{};
    if (!fillAddress(QFile::encodeName(socketPath()), &address))
        return HandOver::noInstance;
    const QByteArray message = encode(request);
    // An instance busy with other peers is asked again until one of them has gone.
    const QDeadlineTimer busyDeadline(busyRetryTimeoutMs);
    for (;;) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return HandOver::noInstance;
        const Descriptor socket{fd};
        // Every wait is bounded: connecting (a full backlog), sending and reading the answer.
        const timeval timeout{handOverTimeoutSeconds, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        while (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            if (errno == EINTR)
                continue;
            // An instance that is there but does not take the call still owns the socket.
            return errno == EAGAIN || errno == EINPROGRESS || errno == ETIMEDOUT ? HandOver::unanswered
                                                                                 : HandOver::noInstance;
        }
        if (!peerIsThisUser(fd))
            return HandOver::unanswered;
        // An instance that turns the call away at once answers before it reads anything.
        const bool sent = sendAll(fd, message);
        QByteArray answer;
        char buffer[64];
        while (!answer.contains('\n') && answer.size() <= refusedAnswer.size()) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            answer.append(buffer, n);
        }
        if (answer == acknowledgement && sent)
            return HandOver::taken;
        if (answer != busyAnswer || busyDeadline.hasExpired())
            return HandOver::unanswered;
        QThread::msleep(busyRetryMs);
    }
}

} // namespace Platform::Linux
