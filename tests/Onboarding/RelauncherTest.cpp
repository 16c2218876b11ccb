// The relaunch over real processes: a stand-in program started with its argument list as it
// stands (spaces, quotes and shell characters in its path), in a session of its own; failures
// reported; and the new instance's wait for the old one.

#include "Onboarding/Relauncher.h"
#include "common/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Ends a stand-in this test started, by its id.
struct StartedProcess {
    qint64 pid = 0;
    ~StartedProcess()
    {
        // The guard matters: kill() with 0 signals the test's own process group, and with -1 every
        // process it may signal.
        if (pid > 0)
            ::kill(pid_t(pid), SIGKILL);
    }
};

QStringList commandLine(qint64 pid)
{
    QStringList out;
    // The kernel ends each argument with a NUL, so "a\0b\0" splits into "a", "b" and an empty
    // part.
    for (const QByteArray& part : TestSupport::readFile(QStringLiteral("/proc/%1/cmdline").arg(pid)).split('\0'))
        out.append(QString::fromLocal8Bit(part));
    // Drops just the part after the final NUL. An argument that is itself empty stays, since
    // "a\0\0" gives "a" and two empty parts.
    if (!out.isEmpty() && out.constLast().isEmpty())
        out.removeLast();
    return out;
}

// `sleep` copied to a path no shell could carry unquoted.
QString awkwardCopyOfSleep(const QTemporaryDir& folder)
{
    const QString dir = folder.filePath(QStringLiteral("My \"Apps\" $HOME `id`; rm -rf x"));
    // QFile::copy does not create directories, so the folder has to exist first.
    EXPECT_TRUE(QDir().mkpath(dir));
    const QString program = dir + QStringLiteral("/Morvex 'beta'");
    EXPECT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), program));
    return program;
}

TEST(Relauncher, StartsTheProgramWithItsArgumentsAsTheyStandInItsOwnSession)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString program = awkwardCopyOfSleep(folder);
    Relauncher relauncher;
    QSignalSpy succeeded(&relauncher, &Relauncher::succeeded);
    QSignalSpy failed(&relauncher, &Relauncher::failed);
    relauncher.start({program, {QStringLiteral("30")}});
    // Takes charge of the process before the first assertion that can leave the test, so the
    // 30-second sleeper is ended on every path.
    StartedProcess started{relauncher.startedPid()};
    ASSERT_GT(started.pid, 0);
    EXPECT_TRUE(relauncher.isStarting());
    relauncher.start({program, {QStringLiteral("30")}});
    EXPECT_EQ(relauncher.startedPid(), started.pid) << "a second press while checking starts nothing";

    // Waits for either signal, so a failure shows up in the checks below instead of as a timeout.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !succeeded.isEmpty() || !failed.isEmpty(); }, 5000));
    EXPECT_EQ(succeeded.size(), 1);
    EXPECT_TRUE(failed.isEmpty());
    // Read only after success: between fork and exec the new process would still show the command
    // line of this test.
    EXPECT_EQ(commandLine(started.pid), (QStringList{program, QStringLiteral("30")}));
    // A session id other than the test's own shows that the program was detached from it.
    EXPECT_NE(::getsid(pid_t(started.pid)), ::getsid(0)) << "it must outlive this session";
    EXPECT_TRUE(Relauncher::isProcessOf(started.pid, program, ::getuid()));
}

TEST(Relauncher, SaysWhyWhenTheProgramDoesNotRun)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString text = folder.filePath(QStringLiteral("morvex"));
    TestSupport::writeFile(text, "#!/bin/sh\nexit 0\n"); // not executable
    // The first two never start. The third does, so its failure can only be noticed by watching it
    // for a while after the start.
    const Relauncher::Target targets[] = {
        {folder.filePath(QStringLiteral("missing")), {}},
        {text, {}},
        {QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("exit 3")}}, // starts, then ends at once
    };
    for (const Relauncher::Target& target : targets) {
        SCOPED_TRACE(target.executable.toStdString());
        // A new object for each target keeps the signals of one case out of the next.
        Relauncher relauncher;
        QSignalSpy succeeded(&relauncher, &Relauncher::succeeded);
        QSignalSpy failed(&relauncher, &Relauncher::failed);
        relauncher.start(target);
        ASSERT_TRUE(TestSupport::waitUntil([&] { return !failed.isEmpty(); }, 5000));
        EXPECT_TRUE(succeeded.isEmpty());
        // The signal's first argument is the reason, and it must not be empty in any of the three
        // cases.
        EXPECT_FALSE(failed.front().at(0).toString().isEmpty());
        EXPECT_FALSE(relauncher.isStarting());
    }
}

TEST(Relauncher, OnlyALiveProcessOfThisUserRunningTheProgramCounts)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString program = awkwardCopyOfSleep(folder);
    qint64 pid = 0;
    ASSERT_TRUE(QProcess::startDetached(program, {QStringLiteral("30")}, QString(), &pid));
    StartedProcess started{pid};
    const QString self = QCoreApplication::applicationFilePath();
    struct Case {
        const char* name;
        qint64 pid;
        QString executable;
        uid_t uid;
        bool counts;
    };
    // The next two cases each change one thing from the first, the user or the program, so a wrong
    // answer points to the check that failed.
    const Case cases[] = {
        {"the started program", pid, program, ::getuid(), true},
        {"another user's", pid, program, ::getuid() + 1, false},
        {"another program", pid, self, ::getuid(), false},
        {"this very process, as the old one", QCoreApplication::applicationPid(), self, ::getuid(), true},
        {"no such process", 0, program, ::getuid(), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Relauncher::isProcessOf(c.pid, c.executable, c.uid), c.counts) << c.name;

    ::kill(pid_t(pid), SIGKILL);
    // SIGKILL takes effect asynchronously and the id can linger until the process is reaped, hence
    // polling and not a single check.
    EXPECT_TRUE(TestSupport::waitUntil([&] { return !Relauncher::isProcessOf(pid, program, ::getuid()); }, 5000))
        << "an ended one does not count";
}

TEST(Relauncher, TheNewInstanceFindsTheOldOnesIdInItsArguments)
{
    const QString flag = Relauncher::argumentFor(4242);
    EXPECT_EQ(flag, QStringLiteral("--relaunched-after=4242"));
    struct Case {
        QStringList arguments;
        std::optional<qint64> pid;
    };
    // The flag may stand anywhere after the program name. Its value must be a whole positive
    // number: nothing, -5 and 12x all give no id, and 12x is not read as 12.
    const Case cases[] = {
        {{QStringLiteral("morvex"), flag}, 4242},
        {{QStringLiteral("morvex"), QStringLiteral("shot.png"), flag}, 4242},
        {{QStringLiteral("morvex")}, std::nullopt},
        {{flag}, std::nullopt}, // the program name is not an argument
        {{QStringLiteral("morvex"), QStringLiteral("--relaunched-after=")}, std::nullopt},
        {{QStringLiteral("morvex"), QStringLiteral("--relaunched-after=-5")}, std::nullopt},
        {{QStringLiteral("morvex"), QStringLiteral("--relaunched-after=12x")}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Relauncher::predecessor(c.arguments), c.pid) << c.arguments.join(' ').toStdString();
}

TEST(Relauncher, TheNewInstanceWaitsForTheOldOneToEnd)
{
    qint64 quick = 0;
    ASSERT_TRUE(QProcess::startDetached(QStringLiteral("/bin/sleep"), {QStringLiteral("0.3")}, QString(), &quick));
    EXPECT_TRUE(Relauncher::waitForExit(quick, 5000)) << "a sleeping child that ends";
    // A bound of 0 leaves no time to wait, so true here means the end is noticed on the first
    // look.
    EXPECT_TRUE(Relauncher::waitForExit(quick, 0)) << "ended already";

    qint64 slow = 0;
    ASSERT_TRUE(QProcess::startDetached(QStringLiteral("/bin/sleep"), {QStringLiteral("30")}, QString(), &slow));
    StartedProcess started{slow};
    // The sleeper runs for 30 seconds against a bound of 300 milliseconds. Giving up does not end
    // it, so the guard above has to.
    EXPECT_FALSE(Relauncher::waitForExit(slow, 300)) << "gives up after its bound";
}

} // namespace
