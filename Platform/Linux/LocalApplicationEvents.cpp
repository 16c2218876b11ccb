#include "Platform/Linux/LocalApplicationEvents.h"

#include "Platform/Log.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSessionManager>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

namespace Platform::Linux {

namespace {

constexpr int handOverTimeoutSeconds = 5;
// How long a start that finds the lock held waits for its holder to listen.
constexpr int claimTimeoutMs = 10000;
constexpr unsigned long claimRetryMs = 20;
// One line holds one file URL; a path the system accepts is far shorter, even escaped.
constexpr qsizetype maxLineBytes = 64 * 1024;
const QByteArray reopenVerb = "reopen";
const QByteArray openVerb = "open";
const QByteArray acknowledgement = "ok\n";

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

bool peerIsThisUser(const QLocalSocket& socket)
{
    struct ucred credentials {};
    socklen_t size = sizeof credentials;
    if (::getsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
        return false;
    return credentials.uid == ::getuid();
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

QByteArray encode(const LaunchRequest& request)
{
    if (request.files.isEmpty())
        return reopenVerb + "\n\n";
    QByteArray out = openVerb + '\n';
    for (const QUrl& file : request.files)
        out += file.toEncoded() + '\n';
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

LocalApplicationEvents::LocalApplicationEvents(QObject* parent) : ApplicationEvents(parent)
{
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) { emit sessionEnding(); });
    }
}

LocalApplicationEvents::~LocalApplicationEvents()
{
    // The socket goes while the claim is held: a start that takes the claim next makes its own.
    if (m_server)
        m_server->close();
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
            QLocalServer::removeServer(path); // left behind by an instance that died
            return listen(path);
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
            QLocalServer::removeServer(path);
            return listen(path);
        }
        if (deadline.hasExpired())
            return Role::unanswered;
        QThread::msleep(claimRetryMs);
    }
}

ApplicationEvents::Role LocalApplicationEvents::listen(const QString& path)
{
    auto* server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(path)) {
        server->deleteLater();
        Platform::logFailure(QStringLiteral("Morvex: could not listen on the instance socket; running on its own"));
        return Role::primary;
    }
    m_server = server;
    connect(m_server, &QLocalServer::newConnection, this, &LocalApplicationEvents::accept);
    return Role::primary;
}

LocalApplicationEvents::HandOver LocalApplicationEvents::handOver(const LaunchRequest& request)
{
    const QByteArray path = QFile::encodeName(socketPath());
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.isEmpty() || size_t(path.size()) >= sizeof address.sun_path)
        return HandOver::noInstance;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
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
    struct ucred credentials {};
    socklen_t size = sizeof credentials;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 || credentials.uid != ::getuid())
        return HandOver::unanswered;
    if (!sendAll(fd, encode(request)))
        return HandOver::unanswered;
    QByteArray answer;
    char buffer[64];
    while (!answer.contains('\n') && answer.size() < acknowledgement.size() + 1) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        answer.append(buffer, n);
    }
    return answer == acknowledgement ? HandOver::taken : HandOver::unanswered;
}

// What one peer has sent so far: the verb, the files, and a line not yet ended.
struct LocalApplicationEvents::PeerRequest {
    QByteArray partial;
    std::optional<QByteArray> verb;
    QList<QUrl> files;
    bool answered = false;
};

void LocalApplicationEvents::accept()
{
    while (QLocalSocket* peer = m_server->nextPendingConnection()) {
        if (!peerIsThisUser(*peer)) {
            peer->abort();
            peer->deleteLater();
            continue;
        }
        auto request = std::make_shared<PeerRequest>();
        connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
        connect(peer, &QLocalSocket::readyRead, this, [this, peer, request] { serve(peer, *request); });
        serve(peer, *request);
    }
}

void LocalApplicationEvents::serve(QLocalSocket* peer, PeerRequest& request)
{
    if (request.answered) {
        peer->readAll();
        return;
    }
    request.partial += peer->readAll();
    qsizetype start = 0;
    for (qsizetype end; (end = request.partial.indexOf('\n', start)) >= 0; start = end + 1) {
        const QByteArray line = request.partial.mid(start, end - start);
        if (!request.verb) {
            if (!line.isEmpty())
                request.verb = line;
            continue;
        }
        if (!line.isEmpty()) {
            const QUrl url = QUrl::fromEncoded(line);
            if (url.isLocalFile())
                request.files.append(url);
            continue;
        }
        // An empty line ends the request.
        request.answered = true;
        request.partial.clear();
        peer->write(acknowledgement);
        peer->flush();
        if (*request.verb == openVerb && !request.files.isEmpty())
            emit openFilesRequested(std::exchange(request.files, {}));
        else if (*request.verb == openVerb || *request.verb == reopenVerb)
            emit reopenRequested();
        return;
    }
    request.partial.remove(0, start);
    if (request.partial.size() > maxLineBytes)
        peer->abort();
}

} // namespace Platform::Linux
