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

#include "BenchFigures.h"
#include "BenchPictures.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <xcb/xcb.h>
#include <xcb/xfixes.h>
#include <xcb/xtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int screenWidth = 1920;
constexpr int screenHeight = 1080;

double msSince(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

using BenchFigures::median;

void sleepMs(int ms) { QThread::msleep(ulong(ms)); }

// A child process with its stderr on a pipe when asked.
struct Child {
    pid_t pid = -1;
    int errors = -1;

    bool running() const { return pid > 0 && ::waitpid(pid, nullptr, WNOHANG) == 0; }
    void stop()
    {
        if (pid <= 0)
            return;
        ::kill(pid, SIGTERM);
        for (int i = 0; i < 300 && ::waitpid(pid, nullptr, WNOHANG) == 0; ++i)
            sleepMs(10);
        if (::waitpid(pid, nullptr, WNOHANG) == 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        pid = -1;
        if (errors >= 0)
            ::close(errors);
        errors = -1;
    }
};

Child spawn(const std::vector<std::string>& arguments, const std::vector<std::string>& environment, bool pipeErrors)
{
    int fds[2] = {-1, -1};
    if (pipeErrors && ::pipe(fds) != 0)
        return {};
    std::vector<char*> argv;
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // The bench's own environment, less what the child is given anew.
    std::vector<std::string> env = environment;
    for (char** e = environ; *e; ++e) {
        const std::string variable(*e);
        const std::string name = variable.substr(0, variable.find('='));
        if (std::none_of(environment.begin(), environment.end(), [&](const std::string& v) { return v.rfind(name + "=", 0) == 0; }))
            env.push_back(variable);
    }
    std::vector<char*> envp;
    for (const std::string& e : env)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);

    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 0);
        ::dup2(null, 1);
        if (pipeErrors)
            ::dup2(fds[1], 2);
        else if (!std::getenv("CAPTURE_ROAD_SHOW_ERRORS"))
            ::dup2(null, 2);
        ::execvpe(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    Child child;
    child.pid = pid;
    if (pipeErrors) {
        ::close(fds[1]);
        child.errors = fds[0];
    }
    return child;
}

// One line of /proc/<pid>/status in megabytes: VmRSS, RssAnon, RssFile, RssShmem.
std::optional<double> statusMB(pid_t pid, const QByteArray& field)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return std::nullopt;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').front().toDouble() / 1024.0;
    }
    return std::nullopt;
}

std::optional<double> residentMB(pid_t pid) { return statusMB(pid, "VmRSS"); }

std::string residentParts(pid_t pid)
{
    char text[160];
    std::snprintf(text, sizeof text, "heap and other anonymous %.1f, files %.1f, shared memory %.1f",
                  statusMB(pid, "RssAnon").value_or(0), statusMB(pid, "RssFile").value_or(0), statusMB(pid, "RssShmem").value_or(0));
    return text;
}

// The X side: one connection that paints the desktop, presses keys and pastes.
class Desktop {
public:
    bool connect(const std::string& display)
    {
        m_conn = xcb_connect(display.c_str(), nullptr);
        if (xcb_connection_has_error(m_conn))
            return false;
        m_screen = xcb_setup_roots_iterator(xcb_get_setup(m_conn)).data;
        m_window = xcb_generate_id(m_conn);
        const quint32 events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(m_conn, XCB_COPY_FROM_PARENT, m_window, m_screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
        m_clipboard = atom("CLIPBOARD");
        m_png = atom("image/png");
        m_incr = atom("INCR");
        m_property = atom("MORVEX_BENCH_PASTE");
        const xcb_query_extension_reply_t* fixes = xcb_get_extension_data(m_conn, &xcb_xfixes_id);
        if (!fixes || !fixes->present)
            return false;
        m_fixesEvent = fixes->first_event;
        free(xcb_xfixes_query_version_reply(m_conn, xcb_xfixes_query_version(m_conn, 5, 0), nullptr));
        xcb_xfixes_select_selection_input(m_conn, m_window, m_clipboard, XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER);
        return findKeys();
    }

    ~Desktop()
    {
        if (m_conn)
            xcb_disconnect(m_conn);
    }

    int fd() const { return xcb_get_file_descriptor(m_conn); }

    // The picture as the root's background, where the desktop keeps it (_XROOTPMAP_ID).
    void showPicture(const QImage& picture)
    {
        const QImage pixels = picture.convertToFormat(QImage::Format_RGB32);
        const xcb_pixmap_t pixmap = xcb_generate_id(m_conn);
        xcb_create_pixmap(m_conn, m_screen->root_depth, pixmap, m_screen->root, quint16(pixels.width()), quint16(pixels.height()));
        const xcb_gcontext_t gc = xcb_generate_id(m_conn);
        xcb_create_gc(m_conn, gc, pixmap, 0, nullptr);
        const int rows = 32;
        for (int y = 0; y < pixels.height(); y += rows) {
            const int n = std::min(rows, pixels.height() - y);
            xcb_put_image(m_conn, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, quint16(pixels.width()), quint16(n), 0, qint16(y), 0,
                          m_screen->root_depth, quint32(pixels.bytesPerLine() * n), pixels.constScanLine(y));
        }
        xcb_change_window_attributes(m_conn, m_screen->root, XCB_CW_BACK_PIXMAP, &pixmap);
        xcb_change_property(m_conn, XCB_PROP_MODE_REPLACE, m_screen->root, atom("_XROOTPMAP_ID"), XCB_ATOM_PIXMAP, 32, 1, &pixmap);
        xcb_clear_area(m_conn, 0, m_screen->root, 0, 0, 0, 0);
        free(xcb_get_input_focus_reply(m_conn, xcb_get_input_focus(m_conn), nullptr));
    }

    void pressFullScreenChord()
    {
        for (const xcb_keycode_t key : {m_control, m_shift, m_three})
            xcb_test_fake_input(m_conn, XCB_KEY_PRESS, key, XCB_CURRENT_TIME, m_screen->root, 0, 0, 0);
        for (const xcb_keycode_t key : {m_three, m_shift, m_control})
            xcb_test_fake_input(m_conn, XCB_KEY_RELEASE, key, XCB_CURRENT_TIME, m_screen->root, 0, 0, 0);
        xcb_flush(m_conn);
    }

    // The bench owns the clipboard, so that the next owner is the capture's.
    void takeClipboard()
    {
        xcb_set_selection_owner(m_conn, m_window, m_clipboard, XCB_CURRENT_TIME);
        free(xcb_get_input_focus_reply(m_conn, xcb_get_input_focus(m_conn), nullptr));
        drain();
    }

    // Handles what has come in; true once a new owner's image/png has been read in full.
    bool pump(const std::function<void(const char*)>& stage)
    {
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_conn)) {
            const int type = event->response_type & 0x7f;
            if (type == m_fixesEvent + XCB_XFIXES_SELECTION_NOTIFY) {
                const auto* notify = reinterpret_cast<xcb_xfixes_selection_notify_event_t*>(event);
                if (notify->owner != m_window && notify->owner != XCB_NONE) {
                    stage("owner");
                    m_paste.clear();
                    xcb_convert_selection(m_conn, m_window, m_clipboard, m_png, m_property, XCB_CURRENT_TIME);
                    xcb_flush(m_conn);
                }
            } else if (type == XCB_SELECTION_NOTIFY) {
                const auto* notify = reinterpret_cast<xcb_selection_notify_event_t*>(event);
                if (notify->property == XCB_NONE) {
                    stage("refused");
                } else if (readProperty()) {
                    m_pasted = true;
                }
            } else if (type == XCB_PROPERTY_NOTIFY && m_incremental) {
                const auto* notify = reinterpret_cast<xcb_property_notify_event_t*>(event);
                if (notify->atom == m_property && notify->state == XCB_PROPERTY_NEW_VALUE && readProperty())
                    m_pasted = true;
            }
            free(event);
        }
        return std::exchange(m_pasted, false);
    }

    const QByteArray& pasted() const { return m_paste; }

private:
    xcb_atom_t atom(const char* name)
    {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(m_conn, xcb_intern_atom(m_conn, 0, quint16(std::strlen(name)), name), nullptr);
        const xcb_atom_t value = reply ? reply->atom : XCB_NONE;
        free(reply);
        return value;
    }

    bool findKeys()
    {
        const xcb_setup_t* setup = xcb_get_setup(m_conn);
        const int count = setup->max_keycode - setup->min_keycode + 1;
        xcb_get_keyboard_mapping_reply_t* map = xcb_get_keyboard_mapping_reply(
            m_conn, xcb_get_keyboard_mapping(m_conn, setup->min_keycode, quint8(count)), nullptr);
        if (!map)
            return false;
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map);
        auto find = [&](xcb_keysym_t wanted) -> xcb_keycode_t {
            for (int k = 0; k < count; ++k)
                if (syms[k * map->keysyms_per_keycode] == wanted)
                    return xcb_keycode_t(setup->min_keycode + k);
            return 0;
        };
        m_control = find(0xffe3); // Control_L
        m_shift = find(0xffe1);   // Shift_L
        m_three = find(0x33);     // 3
        free(map);
        return m_control && m_shift && m_three;
    }

    void drain()
    {
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_conn))
            free(event);
    }

    // One piece of the paste; true when it is complete.
    bool readProperty()
    {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            m_conn, xcb_get_property(m_conn, 1, m_window, m_property, XCB_GET_PROPERTY_TYPE_ANY, 0, 0x1fffffff), nullptr);
        if (!reply)
            return false;
        const int length = xcb_get_property_value_length(reply);
        const bool incrementalStart = reply->type == m_incr;
        if (!incrementalStart)
            m_paste.append(static_cast<const char*>(xcb_get_property_value(reply)), length);
        free(reply);
        xcb_flush(m_conn);
        if (incrementalStart) {
            m_incremental = true;
            return false;
        }
        if (m_incremental && length > 0)
            return false;
        m_incremental = false;
        return true;
    }

    xcb_connection_t* m_conn = nullptr;
    xcb_screen_t* m_screen = nullptr;
    xcb_window_t m_window = 0;
    xcb_atom_t m_clipboard = 0, m_png = 0, m_incr = 0, m_property = 0;
    int m_fixesEvent = 0;
    xcb_keycode_t m_control = 0, m_shift = 0, m_three = 0;
    QByteArray m_paste;
    bool m_incremental = false;
    bool m_pasted = false;
};

std::optional<Child> startXvfb(std::string* display)
{
    for (int n = 150; n < 200; ++n) {
        if (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
            continue;
        *display = std::string(1, ':').append(std::to_string(n));
        Child server = spawn({"Xvfb", *display, "-screen", "0", std::to_string(screenWidth) + "x" + std::to_string(screenHeight) + "x24",
                              "-nolisten", "tcp", "-noreset", "+extension", "RANDR"},
                             {}, false);
        for (int i = 0; i < 100 && server.running(); ++i) {
            xcb_connection_t* probe = xcb_connect(display->c_str(), nullptr);
            const bool up = !xcb_connection_has_error(probe);
            xcb_disconnect(probe);
            if (up)
                return server;
            sleepMs(50);
        }
        server.stop();
    }
    return std::nullopt;
}

// A private home for each Morvex: its settings, its save folder, no history of earlier runs.
struct Home {
    QTemporaryDir dir;
    QString saveFolder;

    void writeSettings(bool trace)
    {
        saveFolder = dir.filePath(QStringLiteral("Saved"));
        QDir().mkpath(saveFolder);
        QDir().mkpath(dir.filePath(QStringLiteral("config/morvex")));
        QFile file(dir.filePath(QStringLiteral("config/morvex/defaults.json")));
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        const QByteArray folder = saveFolder.toUtf8().toBase64();
        file.write("{\"afterCaptureActions\": 5, \"hasCompletedOnboarding\": true, \"traceCapture\": " + QByteArray(trace ? "true" : "false")
                   + ", \"saveLocationBookmark\": {\"$data\": \"" + folder + "\"}}");
    }

    std::vector<std::string> environment(const std::string& display) const
    {
        const std::string root = dir.path().toStdString();
        return {"DISPLAY=" + display,
                "HOME=" + root,
                "XDG_CONFIG_HOME=" + root + "/config",
                "XDG_DATA_HOME=" + root + "/data",
                "XDG_CACHE_HOME=" + root + "/cache",
                "XDG_RUNTIME_DIR=" + root + "/runtime",
                "QT_QPA_PLATFORM=xcb"};
    }
};

std::string g_morvex = MORVEX_EXECUTABLE_PATH;

Child startMorvex(const Home& home, const std::string& display, bool readErrors)
{
    QDir().mkpath(home.dir.filePath(QStringLiteral("runtime")));
    QFile::setPermissions(home.dir.filePath(QStringLiteral("runtime")), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // As started at login: no first window.
    return spawn({g_morvex, "--autostart"}, home.environment(display), readErrors);
}

// Launch to the first chord handled: the chord is pressed every 2 ms until the trace shows the
// coordinator took it.
std::optional<double> launchToFirstHotKey(Home& home, Desktop& desktop, const std::string& display)
{
    home.writeSettings(true);
    const Clock::time_point start = Clock::now();
    Child morvex = startMorvex(home, display, true);
    std::string seen;
    std::optional<double> handled;
    while (!handled && msSince(start) < 10000) {
        desktop.pressFullScreenChord();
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

// The capture trace of a running Morvex, read from its stderr as it comes so that the pipe
// never fills: the milliseconds of the last "t2" line (press to pixels in hand).
class TraceReader {
public:
    explicit TraceReader(int fd) : m_fd(fd)
    {
        if (m_fd >= 0)
            ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) | O_NONBLOCK);
    }
    void drain()
    {
        char buffer[4096];
        for (ssize_t n; m_fd >= 0 && (n = ::read(m_fd, buffer, sizeof buffer)) > 0;)
            m_text.append(buffer, std::size_t(n));
        for (std::size_t end; (end = m_text.find('\n')) != std::string::npos; m_text.erase(0, end + 1)) {
            // "[com.morvex:capture]    12.3ms  t2 display grabbed ...": the number before "ms".
            const std::string line = m_text.substr(0, end);
            const std::size_t stage = line.find("ms  t2 display grabbed");
            if (stage != std::string::npos) {
                std::size_t from = stage;
                while (from > 0 && (std::isdigit(static_cast<unsigned char>(line[from - 1])) || line[from - 1] == '.'))
                    --from;
                m_grab = std::atof(line.c_str() + from);
            }
        }
    }
    std::optional<double> takeGrab() { return std::exchange(m_grab, std::nullopt); }

private:
    int m_fd;
    std::string m_text;
    std::optional<double> m_grab;
};

struct RunTimes {
    std::optional<double> file;
    std::optional<double> clipboard;
    // The stages, from the chord.
    std::optional<double> grabbed, fileCreated, fileClosed, owner;
};

// One chord: the PNG in the save folder, and a paste of image/png that gives a whole PNG.
RunTimes captureOnce(Desktop& desktop, int watch, TraceReader& trace)
{
    desktop.takeClipboard();
    trace.drain();
    trace.takeGrab();
    RunTimes times;
    const Clock::time_point start = Clock::now();
    desktop.pressFullScreenChord();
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

void settleFor(Desktop& desktop, int ms, TraceReader* trace = nullptr)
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
    std::optional<Child> server = startXvfb(&display);
    if (!server) {
        std::printf("CaptureRoadBench: could not start Xvfb; nothing measured\n");
        return 0;
    }
    ::setenv("DISPLAY", display.c_str(), 1); // scrot's display
    Desktop desktop;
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
    Child morvex = startMorvex(home, display, true);
    TraceReader trace(morvex.errors);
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
