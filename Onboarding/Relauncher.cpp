/*
 * Starts a detached copy of a program and, after a short delay, reports whether it is still
 * running. start() launches it and arms a single-shot timer, whose check() looks the process up
 * under /proc and emits one of the two signals. The static half serves the new process:
 * predecessor() reads the id that argumentFor() wrote, and waitForExit() blocks until that process
 * has ended.
 */
#include "Onboarding/Relauncher.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <unistd.h>

namespace {

// The status file's value of `field` ("Uid", "State"), without the field name.
QByteArray statusField(qint64 pid, const QByteArray& field)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray& line : status.readAll().split('\n')) {
        // The colon makes the match exact. "Uid:", a tab and four ids come back as the four ids,
        // still parted by tabs.
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed();
    }
    return {};
}

// A process that has ended but not been collected yet counts as ended.
bool isAlive(qint64 pid)
{
    // For kill(), zero and negative ids mean process groups, not one process.
    if (pid <= 0)
        return false;
    // Signal 0 delivers nothing and just tests for the process; EPERM means it exists but belongs
    // to someone else.
    if (::kill(pid_t(pid), 0) != 0 && errno != EPERM)
        return false;
    return !statusField(pid, "State").startsWith('Z');
}

} // namespace

Relauncher::Relauncher(QObject* parent) : QObject(parent), m_check(new QTimer(this))
{
    m_check->setSingleShot(true);
    m_check->setInterval(checkDelayMs);
    connect(m_check, &QTimer::timeout, this, &Relauncher::check);
}

bool Relauncher::isStarting() const { return m_check->isActive(); }

void Relauncher::start(const Target& target)
{
    if (isStarting())
        return;
    m_target = target;
    m_pid = 0;
    QProcess process;
    process.setProgram(target.executable);
    process.setArguments(target.arguments);
    // Qt starts a detached process in a new session (setsid), its standard streams ours.
    if (!process.startDetached(&m_pid)) {
        m_pid = 0;
        const QString reason = process.errorString();
        // Put off to a later turn of the event loop, so that failed() is not emitted while the
        // caller is still inside start().
        QTimer::singleShot(0, this, [this, reason] { emit failed(reason); });
        return;
    }
    m_check->start();
}

void Relauncher::check()
{
    if (isProcessOf(m_pid, m_target.executable, ::getuid()))
        emit succeeded();
    else
        emit failed(QStringLiteral("the new process ended right after it started"));
}

Relauncher::Target Relauncher::thisProgram()
{
    return {QCoreApplication::applicationFilePath(), {argumentFor(QCoreApplication::applicationPid())}};
}

QString Relauncher::argumentFor(qint64 pid) { return predecessorFlag + QString::number(pid); }

std::optional<qint64> Relauncher::predecessor(const QStringList& arguments)
{
    // Entry 0 is the program's own name. A flag with a malformed or non-positive id is passed over
    // and the search goes on.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (!arguments[i].startsWith(predecessorFlag))
            continue;
        bool ok = false;
        const qint64 pid = arguments[i].mid(predecessorFlag.size()).toLongLong(&ok);
        if (ok && pid > 0)
            return pid;
    }
    return std::nullopt;
}

bool Relauncher::waitForExit(qint64 pid, int timeoutMs)
{
    // The process is looked at before the time is, so a timeout of 0 still makes one check. Steps
    // are whole: 250 ms gives up at 300.
    for (int waited = 0; isAlive(pid); waited += 100) {
        if (waited >= timeoutMs)
            return false;
        QThread::msleep(100);
    }
    return true;
}

bool Relauncher::isProcessOf(qint64 pid, const QString& executable, uid_t uid)
{
    if (!isAlive(pid))
        return false;
    // The real user id is the first of the four.
    const QList<QByteArray> ids = statusField(pid, "Uid").split('\t');
    bool ok = false;
    // toUInt() returns 0 for text that is no number, which would pass for user 0 if ok were not
    // tested as well. It must run before ok is read.
    if (ids.isEmpty() || ids.front().toUInt(&ok) != uid || !ok)
        return false;
    const QString running = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
    const QString wanted = QFileInfo(executable).canonicalFilePath();
    // Both paths are empty when the link cannot be read and the executable is gone; that must not
    // count as a match.
    return !running.isEmpty() && running == wanted;
}
