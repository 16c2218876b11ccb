// Leaks on purpose where most of Morvex's work runs, in a pool job or in a timer's slot, for
// the test run's leak checker to report; a suppression list that matched the frames of Qt or
// of its event loop would hide them. With nothing leaked the checker must stay quiet: what Qt
// and the libraries below it keep for the whole run is suppressed.

#include <QCoreApplication>
#include <QThreadPool>
#include <QTimer>

#include <cstdio>
#include <cstring>

namespace {

constexpr std::size_t leakBytes = 4096;

// Out of line, so that the report names them.
[[gnu::noinline]] void leakInAPoolJob()
{
    char* lost = new char[leakBytes];
    std::memset(lost, 1, leakBytes);
}

[[gnu::noinline]] void leakInATimerSlot()
{
    char* lost = new char[leakBytes];
    std::memset(lost, 2, leakBytes);
}

[[gnu::noinline]] void freeWhatIsTaken()
{
    char* taken = new char[leakBytes];
    std::memset(taken, 3, leakBytes);
    delete[] taken;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QByteArray which = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    if (which != "pool-job" && which != "timer-slot" && which != "nothing") {
        std::fputs("usage: leak_check pool-job|timer-slot|nothing\n", stderr);
        return 2;
    }
    {
        QThreadPool pool;
        pool.start([&] { which == "pool-job" ? leakInAPoolJob() : freeWhatIsTaken(); });
        pool.waitForDone();
    }
    QTimer::singleShot(0, &app, [&] {
        which == "timer-slot" ? leakInATimerSlot() : freeWhatIsTaken();
        app.quit();
    });
    app.exec();
    return 0;
}
