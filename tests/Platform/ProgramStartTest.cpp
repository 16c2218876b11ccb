// Starting a program and telling whether it came up: the outcome of real programs.

#include "Platform/Linux/ProgramStart.h"

#include "common/TestSupport.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <optional>

namespace {

// Starts a program and waits for the outcome the callback reports. The result is empty if nothing
// was reported within the settle time plus ten seconds, which matches neither true nor false in
// the callers' checks.
std::optional<bool> outcomeOf(const QString& program, const QStringList& arguments, int settleMs, qint64* tookMs = nullptr)
{
    std::optional<bool> started;
    QElapsedTimer clock;
    clock.start();
    Platform::Linux::ProgramStart::start(program, arguments, settleMs, [&](bool s) { started = s; });
    // The callback must come after start() has returned, so a caller can finish its own setup
    // first.
    EXPECT_FALSE(started) << "told from within start()";
    TestSupport::waitUntil([&] { return started.has_value(); }, settleMs + 10000);
    if (tookMs)
        *tookMs = clock.elapsed();
    return started;
}

TEST(ProgramStart, SaysWhetherTheProgramCameUp)
{
    const struct {
        const char* name;
        QString program;
        QStringList arguments;
        // An exit code of 0 counts as having come up although the program is gone; a non-zero
        // code, a death by signal or a missing program does not.
        bool started;
    } cases[] = {
        {"ends with a failure at once", QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("exit 3")}, false},
        {"hands over and ends well", QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("exit 0")}, true},
        {"killed by a signal", QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("kill -KILL $$")}, false},
        {"not there", QStringLiteral("/nonexistent/settings-program"), {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        qint64 took = 0;
        // A generous settle time: an ending is told when it comes, not at the end of it.
        EXPECT_EQ(outcomeOf(c.program, c.arguments, 20000, &took), c.started);
        // Well below the 20000 ms settle time, so passing shows the ending itself triggered the
        // report.
        EXPECT_LT(took, 15000);
    }
}

TEST(ProgramStart, OneStillRunningOnceItHasSettledCameUpAndGoesOnRunning)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Passed after the script, so the shell sees this path as $0.
    const QString mark = folder.filePath(QStringLiteral("ran"));
    EXPECT_EQ(outcomeOf(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("sleep 1; echo done > \"$0\""), mark}, 100),
              true);
    // The script sleeps for 1 s but the outcome comes after about 100 ms, so the file cannot be
    // there yet.
    EXPECT_FALSE(QFile::exists(mark));
    // The file turning up later shows the program was left running after it was reported as
    // started.
    EXPECT_TRUE(TestSupport::waitUntil([&] { return TestSupport::readFile(mark) == "done\n"; }, 20000));
}

TEST(ProgramStart, TheProgramGetsTheSignalsMorvexIgnoresBackAtTheirDefaults)
{
    // Morvex ignores SIGTERM and watches for it; the settings program must still end on one.
    struct sigaction previous {};
    // An ignored signal stays ignored across exec, so without a reset in the child the shell would
    // inherit this.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(::sigaction(SIGTERM, &ignore, &previous), 0);
    // With the default action the shell dies at the kill, giving false; if SIGTERM were ignored it
    // would reach exit 0 and give true.
    const auto outcome = outcomeOf(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("kill -TERM $$; exit 0")}, 20000);
    ::sigaction(SIGTERM, &previous, nullptr);
    EXPECT_EQ(outcome, false) << "SIGTERM was still ignored in the program";
}

} // namespace
