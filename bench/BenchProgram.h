#pragma once

// What the benchmarks that drive the built program share: child processes, a private X server,
// a private home for each Morvex, its resident memory and its capture trace.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <xcb/xcb.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace BenchProgram {

using Clock = std::chrono::steady_clock;

inline double msSince(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

inline void sleepMs(int ms) { QThread::msleep(ulong(ms)); }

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

// `output`, when given, receives the child's stdout through a pipe.
inline Child spawn(const std::vector<std::string>& arguments, const std::vector<std::string>& environment, bool pipeErrors,
                   int* output = nullptr)
{
    int fds[2] = {-1, -1};
    int out[2] = {-1, -1};
    if ((pipeErrors && ::pipe(fds) != 0) || (output && ::pipe(out) != 0))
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
        ::dup2(output ? out[1] : null, 1);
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
    if (output) {
        ::close(out[1]);
        *output = out[0];
    }
    return child;
}

// One line of /proc/<pid>/status in megabytes: VmRSS, VmHWM, RssAnon, RssFile, RssShmem.
inline std::optional<double> statusMB(pid_t pid, const QByteArray& field)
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

inline std::optional<double> residentMB(pid_t pid) { return statusMB(pid, "VmRSS"); }

// The peak resident memory (VmHWM) starts again from what is resident now.
inline bool resetPeak(pid_t pid)
{
    QFile refs(QStringLiteral("/proc/%1/clear_refs").arg(pid));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

inline std::string residentParts(pid_t pid)
{
    char text[160];
    std::snprintf(text, sizeof text, "heap and other anonymous %.1f, files %.1f, shared memory %.1f",
                  statusMB(pid, "RssAnon").value_or(0), statusMB(pid, "RssFile").value_or(0), statusMB(pid, "RssShmem").value_or(0));
    return text;
}

// An Xvfb of its own, on the first free display from `first` on.
inline std::optional<Child> startXvfb(int width, int height, int first, std::string* display)
{
    for (int n = first; n < first + 50; ++n) {
        if (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
            continue;
        *display = std::string(1, ':').append(std::to_string(n));
        Child server = spawn({"Xvfb", *display, "-screen", "0", std::to_string(width) + "x" + std::to_string(height) + "x24",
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

// As started at login: no first window.
inline Child startMorvex(const std::string& morvex, const Home& home, const std::string& display, bool readErrors)
{
    QDir().mkpath(home.dir.filePath(QStringLiteral("runtime")));
    QFile::setPermissions(home.dir.filePath(QStringLiteral("runtime")), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return spawn({morvex, "--autostart"}, home.environment(display), readErrors);
}

// The capture trace of a running Morvex, read from its stderr as it comes so that the pipe
// never fills, line by line.
class TraceReader {
public:
    explicit TraceReader(int fd) : m_fd(fd)
    {
        if (m_fd >= 0)
            ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) | O_NONBLOCK);
    }

    // The whole lines that have come since the last call.
    std::vector<std::string> lines()
    {
        char buffer[4096];
        for (ssize_t n; m_fd >= 0 && (n = ::read(m_fd, buffer, sizeof buffer)) > 0;)
            m_text.append(buffer, std::size_t(n));
        std::vector<std::string> whole;
        for (std::size_t end; (end = m_text.find('\n')) != std::string::npos; m_text.erase(0, end + 1))
            whole.push_back(m_text.substr(0, end));
        return whole;
    }

    // "[com.morvex:capture]    12.3ms  t2 display grabbed ...": the milliseconds before "ms  "
    // when the message starts with `stage`.
    static std::optional<double> stamp(const std::string& line, const std::string& stage)
    {
        const std::size_t at = line.find("ms  " + stage);
        if (at == std::string::npos)
            return std::nullopt;
        std::size_t from = at;
        while (from > 0 && (std::isdigit(static_cast<unsigned char>(line[from - 1])) || line[from - 1] == '.'))
            --from;
        return std::atof(line.c_str() + from);
    }

private:
    int m_fd;
    std::string m_text;
};

} // namespace BenchProgram
