#pragma once

#include <QByteArray>
#include <QImage>
#include <QJsonObject>
#include <QPoint>
#include <QProcess>
#include <QRgb>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <optional>

#include <xcb/xcb.h>

#include <vector>

// Tools a user's session has, run to the end: their output, empty when they fail.
namespace X11Tools {
QByteArray runTool(const QString& program, const QStringList& arguments, int timeoutMs = 5000);
void xdotool(const QStringList& arguments);
// The image on the clipboard (read as TIFF), null when there is none.
QImage clipboardImage();
QByteArray clipboardTargets();
// The ids of the process's visible windows whose name matches `name` (a regular expression).
QStringList visibleWindows(qint64 pid, const QString& name = QStringLiteral("."));
// Whether the top window under the pointer is one of the process's that bypasses the window
// manager, as the selection overlay does.
bool overlayUnderPointer(xcb_connection_t* connection, qint64 pid);
// Waits for the selection overlay of the process `pid` to come up under the pointer, then
// moves the pointer to (x, y) over it.
void pointAt(qint64 pid, int x, int y);
// Holds the first button down where the pointer is (at `from`) and moves it to `to` by way of
// the middle, slowly enough for a window to follow, then lets go.
void dragFrom(QPoint from, QPoint to);
// The area chord and a drag from `from` to `to`, the pointer first out of the way, with the
// overlay of the process `pid`.
void dragArea(qint64 pid, QPoint from, QPoint to);
// The clipboard's data of one type; empty when it has none.
QByteArray clipboardData(const QString& type);
// The text of the PRIMARY selection, the one a middle click pastes; empty when there is none.
QByteArray primarySelection();
// One pixel of the root window as the screen shows it.
QRgb rootPixel(xcb_connection_t* connection, QPoint at);
// The 32-bit values of a window's property (windows, atoms, cardinals); none when it has none.
std::vector<quint32> values32(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property);
// Whether every tool is installed; else the first missing one.
bool toolsInstalled(const QStringList& tools, QString* missing);
} // namespace X11Tools

// The built morvex program, started as a user starts it, with its settings in a folder of its
// own; stopped (as the session would, with SIGTERM) when it goes.
class MorvexProgram {
public:
    MorvexProgram() = default;
    ~MorvexProgram() { stop(); }
    MorvexProgram(const MorvexProgram&) = delete;
    MorvexProgram& operator=(const MorvexProgram&) = delete;

    // Starts it past its first run with `defaults` stored and `arguments` given, and waits
    // until its keys are grabbed (it watches SIGTERM only after that). What it shows at start
    // is hidden, but for the windows `keep` accepts by name, until nothing has shown for a
    // second. Fails the test when it does not come up.
    void start(QJsonObject defaults = {}, const QStringList& arguments = {},
               const std::function<bool(const QString& name)>& keep = {});
    void stop();
    // It starts with at most `limit` open descriptors (soft and hard limit), not this process's.
    void limitDescriptors(unsigned long limit);

    qint64 pid() const { return m_process.processId(); }
    // Its settings are in morvex/ there.
    QString configFolder() const { return m_config.path(); }
    // Its temporary directory, a folder of its own.
    QString temporaryFolder() const { return m_temp.path(); }
    // Waits for it to end: its exit code, or nothing when it did not end in time or crashed.
    std::optional<int> waitForExit(int timeoutMs = 30000);
    bool isRunning() const { return m_process.state() == QProcess::Running; }
    // What it has written since last asked.
    QByteArray output() { return m_process.readAll(); }

private:
    QTemporaryDir m_config;
    QTemporaryDir m_temp;
    QProcess m_process;
};
