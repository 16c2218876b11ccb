#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

#include <sys/types.h>

class QTimer;

// Starts Morvex again for "Quit & Reopen": the same executable with an argument list (never
// through a shell), in a session of its own so that it outlives this process. The new process
// waits for this one to end before it does anything (see waitForExit), and this process quits
// only once the new one is seen running as this user's. Main thread only.
class Relauncher : public QObject {
    Q_OBJECT
public:
    struct Target {
        QString executable;
        QStringList arguments;
    };

    explicit Relauncher(QObject* parent = nullptr);

    // Starts `target`; then succeeded() or failed() follows on a later turn of the event loop.
    // A start while one is being checked does nothing.
    void start(const Target& target);
    bool isStarting() const;
    // The process started last; 0 before the first start or after a failed one.
    qint64 startedPid() const { return m_pid; }

    // The executable of this process, told to wait for this process to end.
    static Target thisProgram();

    // The argument that names the process a relaunched Morvex waits for.
    static QString argumentFor(qint64 pid);
    // That process's id, when the arguments carry one.
    static std::optional<qint64> predecessor(const QStringList& arguments);
    // Blocks until process `pid` has ended, polling every 100 ms for at most `timeoutMs`; true
    // when it ended in time.
    static bool waitForExit(qint64 pid, int timeoutMs);
    // Whether `pid` is a live process of user `uid` running `executable`.
    static bool isProcessOf(qint64 pid, const QString& executable, uid_t uid);

    // How long after its start the new process must still be there.
    static constexpr int checkDelayMs = 400;
    static inline const QString predecessorFlag = QStringLiteral("--relaunched-after=");

signals:
    void succeeded();
    void failed(const QString& reason);

private:
    void check();

    QTimer* m_check;
    Target m_target;
    qint64 m_pid = 0;
};
