#pragma once

#include <QImage>
#include <QJsonObject>
#include <QPoint>
#include <QProcess>
#include <QRgb>
#include <QStringList>
#include <QTemporaryDir>

#include <xcb/xcb.h>

// The built morvex program on the test's X server, driven as a user drives it: keys and the
// pointer through xdotool, the clipboard read back with xclip. Stopped (SIGTERM, as a session
// ends it) when it goes out of scope.
class MorvexProgram {
public:
    MorvexProgram() = default;
    ~MorvexProgram();
    MorvexProgram(const MorvexProgram&) = delete;
    MorvexProgram& operator=(const MorvexProgram&) = delete;

    // Starts it past its first run with `defaults` stored, waits until its keys are grabbed and
    // hides the home window an ordinary start opens. Fails the test (fatally) when it does not.
    void start(QJsonObject defaults = {});
    void stop();
    QProcess& process() { return m_process; }
    // What it wrote so far, for failure messages.
    std::string output();

    // The area chord and a drag from `from` to `to`, the pointer first out of the way.
    static void dragArea(QPoint from, QPoint to);
    // Gives the overlay time to come up and the pointer time to be seen over it.
    static void pointAt(int x, int y);

private:
    QTemporaryDir m_config;
    QProcess m_process;
    QByteArray m_output;
};

// The tools the X11 checks drive the desktop with.
namespace DesktopTools {

// Its standard output when it ends well within the time, else nothing.
QByteArray runTool(const QString& program, const QStringList& arguments, int timeoutMs = 5000);
void xdotool(const QStringList& arguments);
bool toolsInstalled(const QStringList& tools, QString* missing);

QImage clipboardImage(); // the TIFF on the clipboard
QByteArray clipboardTargets();
QString clipboardText();
QByteArray clipboardData(const QString& type);

// One pixel of the root window as the screen shows it.
QRgb rootPixel(xcb_connection_t* connection, QPoint at);

} // namespace DesktopTools
