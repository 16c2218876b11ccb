/*
 * Spawns a program and reports through a callback whether it came up. start() builds the argument
 * vector, spawns, and passes the pid by way of the event loop to the one Reaper, whose timer polls
 * waitpid until the child is collected. A failed spawn is reported through the event loop as well.
 */
#include "Platform/Linux/ProgramStart.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QPointer>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <utility>
#include <vector>

extern char** environ;

namespace Platform::Linux::ProgramStart {

namespace {

// Collects the programs started here: first, often, to tell their outcome within the settle
// time; then now and then, only so that none is left a zombie.
class Reaper : public QObject {
public:
    static Reaper& shared()
    {
        // The reaper is a child of the application object and is deleted with it; the QPointer
        // then goes null, so a later call makes a new one instead of returning a dangling
        // reference.
        static QPointer<Reaper> instance;
        if (!instance)
            instance = new Reaper(QCoreApplication::instance());
        return *instance;
    }

    void watch(pid_t pid, int settleMs, std::function<void(bool)> outcome)
    {
        m_children.push_back({pid, QDeadlineTimer(settleMs), std::move(outcome)});
        poll();
    }

private:
    struct Child {
        pid_t pid;
        QDeadlineTimer settles;
        std::function<void(bool)> outcome; // empty once told
    };

    explicit Reaper(QObject* parent) : QObject(parent), m_timer(new QTimer(this))
    {
        m_timer->setSingleShot(true);
        connect(m_timer, &QTimer::timeout, this, &Reaper::poll);
    }

    void poll()
    {
        // Outcomes are gathered here and called after the loop, because a callback that runs an
        // event loop could reach watch() or poll() and change m_children while it is being walked.
        std::vector<std::pair<std::function<void(bool)>, bool>> told;
        for (auto it = m_children.begin(); it != m_children.end();) {
            int status = 0;
            const pid_t ended = ::waitpid(it->pid, &status, WNOHANG);
            if (ended == 0) {
                // Still running at the deadline counts as started. The child stays in the list
                // with an empty outcome, so it is collected later but not reported twice.
                if (it->outcome && it->settles.hasExpired())
                    told.emplace_back(std::exchange(it->outcome, {}), true);
                ++it;
                continue;
            }
            if (ended < 0 && errno == EINTR) {
                ++it;
                continue;
            }
            // Ended (or no longer ours to collect, which says nothing against it).
            if (it->outcome) {
                // Failure needs a collected status: exit code 1 within the settle time gives
                // false, as does death by a signal, while exit code 0 gives true. When waitpid
                // returned -1 there is no status to judge, and the program counts as started.
                const bool failed = ended == it->pid && (!WIFEXITED(status) || WEXITSTATUS(status) != 0);
                told.emplace_back(std::exchange(it->outcome, {}), !failed);
            }
            it = m_children.erase(it);
        }
        bool settling = false;
        for (const Child& child : m_children)
            settling = settling || child.outcome;
        // Polls every 20 ms while an outcome is still owed and every second once only collection
        // remains. With no children left the timer is not started again until watch() needs it.
        if (!m_children.empty())
            m_timer->start(settling ? 20 : 1000);
        for (auto& [outcome, started] : told)
            outcome(started);
    }

    QTimer* m_timer;
    std::vector<Child> m_children;
};

} // namespace

void start(const QString& program, const QStringList& arguments, int settleMs, std::function<void(bool started)> outcome)
{
    std::vector<std::string> words;
    words.push_back(QFile::encodeName(program).toStdString());
    for (const QString& argument : arguments)
        words.push_back(argument.toLocal8Bit().toStdString());
    std::vector<char*> argv;
    // These pointers lead into the strings of `words`, which must be complete before this loop and
    // must live until the spawn is done.
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, all;
    // Ignored signals and the signal mask survive an exec, hence the empty mask and the full set
    // of defaults. Each takes effect only through its flag below.
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    // The error comes back as the return value, not in errno. The program is taken as a path; PATH
    // is not searched.
    const int error = ::posix_spawn(&pid, argv.front(), nullptr, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    if (error != 0) {
        QTimer::singleShot(0, QCoreApplication::instance(), [outcome = std::move(outcome)] { outcome(false); });
        return;
    }
    // watch() polls at once and may call the outcome straight away, so it has to wait for the
    // event loop.
    QTimer::singleShot(0, &Reaper::shared(), [pid, settleMs, outcome = std::move(outcome)]() mutable {
        Reaper::shared().watch(pid, settleMs, std::move(outcome));
    });
}

} // namespace Platform::Linux::ProgramStart
