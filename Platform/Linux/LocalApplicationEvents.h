#pragma once

#include "Platform/ApplicationEvents.h"

#include <memory>

class QLocalServer;
class QLocalSocket;

namespace Platform::Linux {

// One instance per user through a local socket in $XDG_RUNTIME_DIR (a private folder of the
// user's in the temporary directory without one), listening for the owner only; peers of
// another user are turned away. The instance is whoever holds the lock on "morvex.lock" beside
// the socket, taken before it listens and held for its life: of two starts at the same
// instant only one serves, and the other hands over to it. A later start sends "reopen" or
// "open" and its file URLs, one per line, then an empty line, waits for the answer and ends;
// the instance reads the lines as they come, so a request may name any number of files. The
// session's end comes from the session manager's save request.
class LocalApplicationEvents : public ApplicationEvents {
    Q_OBJECT
public:
    explicit LocalApplicationEvents(QObject* parent = nullptr);
    ~LocalApplicationEvents() override;

    Role claimInstance(const LaunchRequest& request) override;

    // The socket's path for this user.
    static QString socketPath();

    // Passes the request to the running instance, if there is one. Needs no application
    // object, so a second start can hand over before it sets up anything of its own.
    enum class HandOver { taken, noInstance, unanswered };
    static HandOver handOver(const LaunchRequest& request);

private:
    struct PeerRequest;
    class ClaimLock;
    Role listen(const QString& path);
    void accept();
    void serve(QLocalSocket* peer, PeerRequest& request);

    QLocalServer* m_server = nullptr;
    std::unique_ptr<ClaimLock> m_claim; // released after the socket is gone
};

} // namespace Platform::Linux
