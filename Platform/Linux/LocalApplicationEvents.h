#pragma once

#include "Platform/ApplicationEvents.h"

#include <QPointer>
#include <QString>

#include <memory>

class QSocketNotifier;

namespace Platform::Linux {

// One instance per user through a local socket in $XDG_RUNTIME_DIR (a private folder of the
// user's in the temporary directory without one), listening for the owner only; peers of
// another user are turned away. The instance is whoever holds the lock on "morvex.lock" beside
// the socket, taken before it listens and held for its life: of two starts at the same
// instant only one serves, and the other hands over to it. A later start sends "reopen" or
// "open" and its file URLs, one per line, then an empty line, waits for the answer and ends.
// The session's end comes from the session manager's save request.
//
// Any program of the user's can connect, so what a peer may cost is bounded: a request holds
// at most maximumRequestFiles files in maximumRequestBytes and is answered "refused" beyond
// them; it must be whole within peerTimeoutMs of connecting or the peer is dropped; at most
// maximumPeers are served at once, and a connection beyond them, or one that would eat into
// the descriptors kept for the rest of Morvex, is answered "busy" (a start tries again for a
// while). The socket never closes for want of descriptors: a connection that finds none left is
// turned away through a descriptor held in reserve for it. Should the socket fail all the same,
// a fresh one listens in its place.
class LocalApplicationEvents : public ApplicationEvents {
    Q_OBJECT
public:
    explicit LocalApplicationEvents(QObject* parent = nullptr);
    ~LocalApplicationEvents() override;

    Role claimInstance(const LaunchRequest& request) override;

    // The socket's path for this user.
    static QString socketPath();

    // Passes the request to the running instance, if there is one: as many of its files as a
    // request holds, the first ones. Needs no application object, so a second start can hand
    // over before it sets up anything of its own.
    enum class HandOver { taken, noInstance, unanswered };
    static HandOver handOver(const LaunchRequest& request);

    static constexpr qsizetype maximumRequestBytes = qsizetype(1) << 20;
    static constexpr qsizetype maximumRequestFiles = 1000;
    static constexpr int maximumPeers = 8;
    static constexpr int peerTimeoutMs = 3000;
    // Connections are turned away while fewer descriptors than this are left under the limit.
    static constexpr int reservedDescriptors = 64;

private:
    class Peer;
    class ClaimLock;
    Role listen(const QString& path);
    bool openSocket();
    void closeSocket();
    void listenAgain();
    void acceptPending();
    void take(int descriptor);
    bool turnAwayThroughReserve();
    void requested(const QByteArray& verb, const QList<QUrl>& files);

    QString m_path;
    int m_socket = -1;
    QPointer<QSocketNotifier> m_notifier;
    int m_reserve = -1; // kept free, to take a connection that finds no descriptor left
    int m_peers = 0;
    std::unique_ptr<ClaimLock> m_claim; // released after the socket is gone
};

} // namespace Platform::Linux
