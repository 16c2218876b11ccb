#pragma once

#include "Platform/ApplicationEvents.h"

class QLocalServer;
class QLocalSocket;

namespace Platform::Linux {

// One instance per user through a local socket in $XDG_RUNTIME_DIR (a private folder of the
// user's in the temporary directory without one), listening for the owner only; peers of
// another user are turned away. A later start sends "reopen" or "open" and its file URLs,
// one per line, waits for the answer and ends. The session's end comes from the session
// manager's save request.
class LocalApplicationEvents : public ApplicationEvents {
    Q_OBJECT
public:
    explicit LocalApplicationEvents(QObject* parent = nullptr);
    ~LocalApplicationEvents() override;

    Role claimInstance(const LaunchRequest& request) override;

    // The socket's path for this user.
    static QString socketPath();

private:
    enum class HandOver { taken, noInstance, unanswered };
    HandOver handOver(const LaunchRequest& request);
    void accept();
    void serve(QLocalSocket* peer);

    QLocalServer* m_server = nullptr;
};

} // namespace Platform::Linux
