// The capture road as a user drives it, against scrot in the same loop. Starts its own Xvfb at
// 1920 x 1080 showing a busy desktop picture, then:
//  - launches Morvex ten times and presses the full-screen chord until the first press is
//    handled (its capture trace says so): launch to the first hot key;
//  - in one running Morvex presses the chord (XTest) and times the PNG landing in the save
//    folder (inotify) and a pasteable image/png (the clipboard read back in full), each run
//    followed by one scrot run, the next once the card has closed; prints medians and ratios,
//    and where the time goes: the grab (the capture trace's own stamp), the encoding up to the
//    file's creation, its write, its rename, the clipboard's change of owner and the paste;
//  - reads Morvex's resident memory idle, 3 s after a burst of 30 captures 0.5 s apart (five
//    cards up) and 10 s after it (the cards closed).
// Needs Xvfb and scrot (scripts/packages.txt); says so and measures nothing without them.
//   scripts/bench CaptureRoadBench            (or: build/bench/bench/bench_CaptureRoadBench --runs 20)
// --morvex PATH measures another build of the program (an earlier one, for a before and after).

#include "BenchDesktop.h"
#include "BenchFigures.h"
#include "BenchPictures.h"
#include "BenchProgram.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QStandardPaths>
#include <QThread>

#include <poll.h>
#include <sys/inotify.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace BenchProgram;
using BenchFigures::median;

constexpr int screenWidth = 1920;
constexpr int screenHeight = 1080;

std::string g_morvex = MORVEX_EXECUTABLE_PATH;

// Launch to the first chord handled: the chord is pressed every 2 ms until the trace shows the
// coordinator took it.
std::optional<double> launchToFirstHotKey(Home& home, BenchDesktop& desktop, const std::string& display)
{
    home.writeSettings(true);
    const Clock::time_point start = Clock::now();
    Child morvex = startMorvex(g_morvex, home, display, true);
    std::string seen;
    std::optional<double> handled;
    while (!handled && msSince(start) < 10000) {
        desktop.pressChord(0x33); // 3
        pollfd p{morvex.errors, POLLIN, 0};
        if (::poll(&p, 1, 2) > 0) {
            char buffer[4096];
            const ssize_t n = ::read(morvex.errors, buffer, sizeof buffer);
            if (n <= 0)
                break;
            seen.append(buffer, std::size_t(n));
            if (seen.find("t1 coordinator entry") != std::string::npos)
                handled = msSince(start);
        }
        desktop.pump([](const char*) {});
    }
    sleepMs(500);
    morvex.stop();
    return handled;
}

// The capture trace's own stamp of the grab: the milliseconds of the last "t2" line (press to
// pixels in hand).
class GrabStamps {
public:
    explicit GrabStamps(int fd) : m_reader(fd) {}
    void drain()
    {
        for (const std::string& line : m_reader.lines()) {
            if (const std::optional<double> ms = TraceReader::stamp(line, "t2 display grabbed"))
                m_grab = ms;
        }
    }
    std::optional<double> takeGrab() { return std::exchange(m_grab, std::nullopt); }

private:
    TraceReader m_reader;
    std::optional<double> m_grab;
};

struct RunTimes {
    std::optional<double> file;
    std::optional<double> clipboard;
    // The stages, from the chord.
    std::optional<double> grabbed, fileCreated, fileClosed, owner;
};

// One chord: the PNG in the save folder, and a paste of image/png that gives a whole PNG.
RunTimes captureOnce(BenchDesktop& desktop, int watch, GrabStamps& trace)
{
    desktop.takeClipboard();
    trace.drain();
    trace.takeGrab();
    RunTimes times;
    const Clock::time_point start = Clock::now();
    desktop.pressChord(0x33); // 3
    while ((!times.file || !times.clipboard) && msSince(start) < 10000) {
        pollfd p[2] = {{watch, POLLIN, 0}, {desktop.fd(), POLLIN, 0}};
        ::poll(p, 2, 5);
        if (p[0].revents & POLLIN) {
            alignas(inotify_event) char buffer[4096];
            const ssize_t n = ::read(watch, buffer, sizeof buffer);
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                const QByteArray name = event->len ? QByteArray(event->name) : QByteArray();
                // The save writes a side file first (".morvex-...part") and renames it.
                if (name.startsWith(".morvex-")) {
                    if ((event->mask & IN_CREATE) && !times.fileCreated)
                        times.fileCreated = msSince(start);
                    if ((event->mask & IN_CLOSE_WRITE) && !times.fileClosed)
                        times.fileClosed = msSince(start);
                }
                if (name.endsWith(".png") && !name.startsWith('.') && (event->mask & IN_MOVED_TO) && !times.file)
                    times.file = msSince(start);
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        const bool pasted = desktop.pump([&](const char* stage) {
            if (std::strcmp(stage, "owner") == 0 && !times.owner)
                times.owner = msSince(start);
        });
        if (pasted && desktop.pasted().startsWith("\x89PNG") && !times.clipboard)
            times.clipboard = msSince(start);
    }
    trace.drain();
    times.grabbed = trace.takeGrab();
    return times;
}

std::optional<double> scrotOnce(const QString& folder)
{
    const QString file = QDir(folder).filePath(QStringLiteral("scrot.png"));
    QFile::remove(file);
    const Clock::time_point start = Clock::now();
    Child scrot = spawn({"scrot", "-o", "-z", file.toStdString()}, {}, false);
    int status = 0;
    ::waitpid(scrot.pid, &status, 0);
    const double ms = msSince(start);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || QFileInfo(file).size() == 0)
        return std::nullopt;
    return ms;
}

void settleFor(BenchDesktop& desktop, int ms, GrabStamps* trace = nullptr)
{
    const Clock::time_point start = Clock::now();
    while (msSince(start) < ms) {
        desktop.pump([](const char*) {});
        if (trace)
            trace->drain();
        sleepMs(5);
    }
}

// The median of what each run gave for one stage, and of the step from another stage.
struct Stage {
    std::vector<double> at;
    void add(const std::optional<double>& v, const std::optional<double>& from = 0.0)
    {
        if (v && from)
            at.push_back(*v - *from);
    }
    double value() const { return median(at); }
};

} // namespace

int main(int argc, char** argv)
{
    int runs = 15;
    int launches = 10;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0)
            runs = std::max(1, std::atoi(argv[i + 1]));
        if (std::strcmp(argv[i], "--launches") == 0)
            launches = std::max(1, std::atoi(argv[i + 1]));
        if (std::strcmp(argv[i], "--morvex") == 0)
            g_morvex = argv[i + 1];
    }
    for (const char* tool : {"Xvfb", "scrot"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
            std::printf("CaptureRoadBench: %s is not installed (scripts/deps installs it); nothing measured\n", tool);
            return 0;
        }
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    std::string display;
    std::optional<Child> server = startXvfb(screenWidth, screenHeight, 150, &display);
    if (!server) {
        std::printf("CaptureRoadBench: could not start Xvfb; nothing measured\n");
        return 0;
    }
    ::setenv("DISPLAY", display.c_str(), 1); // scrot's display
    BenchDesktop desktop("image/png");
    if (!desktop.connect(display)) {
        std::printf("CaptureRoadBench: the X server lacks XFixes, XTest or the keys; nothing measured\n");
        server->stop();
        return 0;
    }
    desktop.showPicture(BenchPictures::busyDesktop(screenWidth, screenHeight));
    std::printf("Xvfb %s at %d x %d, busy desktop picture; %d cores; %s\n", display.c_str(), screenWidth, screenHeight,
                QThread::idealThreadCount(), g_morvex.c_str());

    // Launch to the first hot key.
    std::vector<double> startUps;
    for (int i = 0; i < launches; ++i) {
        Home home;
        if (const auto ms = launchToFirstHotKey(home, desktop, display))
            startUps.push_back(*ms);
    }

    // The capture road in one running Morvex, scrot after each run; its trace gives the grab.
    Home home;
    home.writeSettings(true);
    Child morvex = startMorvex(g_morvex, home, display, true);
    GrabStamps trace(morvex.errors);
    settleFor(desktop, 4000, &trace); // start-up and the idle warm-ups
    const std::optional<double> idle = residentMB(morvex.pid);
    const std::string idleParts = residentParts(morvex.pid);
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ::inotify_add_watch(watch, home.saveFolder.toLocal8Bit().constData(), IN_CREATE | IN_MOVED_TO | IN_CLOSE_WRITE);

    // Timed runs one at a time, as a user takes screenshots: the card of the last one has
    // closed (5 s) when the chord comes.
    std::vector<double> toFile, toClipboard, scrotTimes;
    Stage grab, encode, write, rename, owner, paste;
    int captures = 0;
    int failures = 0;
    for (int i = 0; i < runs; ++i) {
        const RunTimes t = captureOnce(desktop, watch, trace);
        ++captures;
        if (!t.file || !t.clipboard)
            ++failures;
        if (t.file)
            toFile.push_back(*t.file);
        if (t.clipboard)
            toClipboard.push_back(*t.clipboard);
        grab.add(t.grabbed);
        encode.add(t.fileCreated, t.grabbed);
        write.add(t.fileClosed, t.fileCreated);
        rename.add(t.file, t.fileClosed);
        owner.add(t.owner, t.grabbed);
        paste.add(t.clipboard, t.owner);
        settleFor(desktop, 500, &trace);
        if (const auto s = scrotOnce(home.dir.path()))
            scrotTimes.push_back(*s);
        settleFor(desktop, 5800, &trace);
    }
    // Then a burst, as fast as a user presses: five cards are up 3 s after the last, and all
    // have closed 10 s after it.
    settleFor(desktop, 2000, &trace);
    const std::optional<double> beforeBurst = residentMB(morvex.pid);
    const int burst = 30;
    for (int i = 0; i < burst; ++i) {
        const RunTimes t = captureOnce(desktop, watch, trace);
        ++captures;
        if (!t.file || !t.clipboard)
            ++failures;
        settleFor(desktop, std::max(0, 500 - int(std::max(t.file.value_or(0), t.clipboard.value_or(0)))), &trace);
    }
    settleFor(desktop, 3000, &trace);
    const std::optional<double> cardsUp = residentMB(morvex.pid);
    const std::string cardsUpParts = residentParts(morvex.pid);
    settleFor(desktop, 7000, &trace);
    const std::optional<double> after = residentMB(morvex.pid);
    const std::string afterParts = residentParts(morvex.pid);
    const bool alive = morvex.running();
    morvex.stop();
    ::close(watch);
    server->stop();

    const double file = median(toFile);
    const double clipboard = median(toClipboard);
    const double scrot = median(scrotTimes);
    std::printf("capture road, %zu runs with scrot in the same loop (%d of %d captures incomplete%s):\n", toFile.size(), failures,
                captures, alive ? "" : "; Morvex died");
    std::printf("  Morvex: chord -> PNG in the save folder   median %7.1f ms\n", file);
    std::printf("  Morvex: chord -> pasteable image/png      median %7.1f ms\n", clipboard);
    std::printf("  scrot:  start -> PNG file                 median %7.1f ms\n", scrot);
    if (scrot > 0)
        std::printf("  ratio to scrot: file %.2f (goal <= 0.20), clipboard %.2f (goal <= 0.30)\n", file / scrot, clipboard / scrot);
    std::printf("  where a full-screen capture's time goes (medians, ms): grab %.1f, encode to the file's creation %.1f,\n"
                "  write and sync %.1f, rename %.1f; grab to the clipboard's new owner %.1f, the paste read in full %.1f\n",
                grab.value(), encode.value(), write.value(), rename.value(), owner.value(), paste.value());
    if (idle && cardsUp && after)
        std::printf("resident memory: idle %.1f MB (goal <= 40); a burst of %d captures 0.5 s apart (from %.1f MB):\n"
                    "  3 s after it, five cards up: %.1f MB, growth %+.1f MB (goal <= +25)\n"
                    "  10 s after it, the cards closed: %.1f MB, growth %+.1f MB (goal <= +15)\n"
                    "  idle: %s MB\n  cards up: %s MB\n  closed: %s MB\n",
                    *idle, burst, beforeBurst.value_or(0), *cardsUp, *cardsUp - *idle, *after, *after - *idle, idleParts.c_str(),
                    cardsUpParts.c_str(), afterParts.c_str());
    std::printf("launch to the first hot key handled: median %.1f ms over %zu launches (goal <= 80)\n", median(startUps),
                startUps.size());
    return 0;
}
