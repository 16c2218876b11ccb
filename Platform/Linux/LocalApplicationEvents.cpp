#include "Platform/Linux/LocalApplicationEvents.h"

#include "Platform/Log.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSessionManager>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform::Linux {

namespace {

constexpr int handOverTimeoutMs = 5000;
constexpr qsizetype maxRequestBytes = 1 << 20;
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

QByteArray encode(const LaunchRequest& request)
{
    if (request.files.isEmpty())
        return reopenVerb + "\n\n";
    QByteArray out = openVerb + '\n';
    for (const QUrl& file : request.files)
        out += file.toEncoded() + '\n';
    return out + '\n';
}

} // namespace

LocalApplicationEvents::LocalApplicationEvents(QObject* parent) : ApplicationEvents(parent)
{
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) { emit sessionEnding(); });
    }
}

LocalApplicationEvents::~LocalApplicationEvents() = default;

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
    // Twice: a start that loses the race to listen hands over to the winner.
    for (int attempt = 0; attempt < 2; ++attempt) {
        switch (handOver(request)) {
        case HandOver::taken:
            return Role::handedOver;
        case HandOver::unanswered:
            return Role::unanswered; // a live instance: never take its socket away
        case HandOver::noInstance:
            break;
        }
        auto* server = new QLocalServer(this);
        server->setSocketOptions(QLocalServer::UserAccessOption);
        if (server->listen(path)) {
            m_server = server;
            connect(m_server, &QLocalServer::newConnection, this, &LocalApplicationEvents::accept);
            return Role::primary;
        }
        delete server;
        if (attempt == 0 && handOver(request) == HandOver::noInstance)
            QLocalServer::removeServer(path); // left behind by an instance that died
    }
    Platform::logFailure(QStringLiteral("Morvex: could not listen on the instance socket; running on its own"));
    return Role::primary;
}

LocalApplicationEvents::HandOver LocalApplicationEvents::handOver(const LaunchRequest& request)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    if (!socket.waitForConnected(handOverTimeoutMs))
        return HandOver::noInstance;
    if (!peerIsThisUser(socket))
        return HandOver::unanswered;
    socket.write(encode(request));
    if (!socket.waitForBytesWritten(handOverTimeoutMs))
        return HandOver::unanswered;
    QByteArray answer;
    while (!answer.contains('\n') && socket.waitForReadyRead(handOverTimeoutMs))
        answer += socket.readAll();
    answer += socket.readAll();
    return answer == acknowledgement ? HandOver::taken : HandOver::unanswered;
}

void LocalApplicationEvents::accept()
{
    while (QLocalSocket* peer = m_server->nextPendingConnection()) {
        if (!peerIsThisUser(*peer)) {
            peer->abort();
            peer->deleteLater();
            continue;
        }
        connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
        connect(peer, &QLocalSocket::readyRead, this, [this, peer] { serve(peer); });
        serve(peer);
    }
}

void LocalApplicationEvents::serve(QLocalSocket* peer)
{
    QByteArray request = peer->property("request").toByteArray() + peer->readAll();
    if (request.size() > maxRequestBytes) {
        peer->abort();
        return;
    }
    // A request ends with an empty line.
    if (!request.endsWith("\n\n")) {
        peer->setProperty("request", request);
        return;
    }
    peer->setProperty("request", QVariant());
    QList<QByteArray> lines = request.split('\n');
    lines.removeAll(QByteArray());
    if (lines.isEmpty())
        return;
    peer->write(acknowledgement);
    peer->flush();
    if (lines.first() == reopenVerb) {
        emit reopenRequested();
    } else if (lines.first() == openVerb) {
        QList<QUrl> files;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QUrl url = QUrl::fromEncoded(lines[i]);
            if (url.isLocalFile())
                files.append(url);
        }
        if (files.isEmpty())
            emit reopenRequested();
        else
            emit openFilesRequested(files);
    }
}

} // namespace Platform::Linux
