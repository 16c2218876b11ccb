/*
 * Drives the built program from outside, as a user at the desktop would. Input and clipboard go
 * through xdotool and xclip, each run to its end by runTool, while pixels, properties and the
 * window under the pointer are asked of the X server over xcb. A drag builds on these: dragArea
 * presses the chord, pointAt polls overlayUnderPointer until the overlay is there, and dragFrom
 * then presses the button where pointAt left the pointer. MorvexProgram writes the settings before
 * it launches the process, waits until the process catches SIGTERM, and then hides its windows so
 * that they stay out of the shots.
 */
#include "MorvexProgram.h"

#include "common/TestSupport.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

#include <sys/resource.h>

namespace X11Tools {

QByteArray runTool(const QString& program, const QStringList& arguments, int timeoutMs)
{
    QProcess process;
    process.start(program, arguments);
    // Also false when the tool could not be started. The second wait reaps the killed process
    // before its QProcess is destroyed.
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(1000);
        return {};
    }
    return process.exitCode() == 0 ? process.readAllStandardOutput() : QByteArray();
}

void xdotool(const QStringList& arguments) { runTool(QStringLiteral("xdotool"), arguments); }

QImage clipboardImage()
{
    // A failed xclip gives no bytes, and no bytes decode to a null image, so callers need only
    // test isNull(). Decoding needs Qt's TIFF image plugin.
    const QByteArray tiff = runTool(QStringLiteral("xclip"), {"-selection", "clipboard", "-t", "image/tiff", "-o"});
    return QImage::fromData(tiff, "TIFF");
}

QByteArray clipboardTargets()
{
    return runTool(QStringLiteral("xclip"), {"-selection", "clipboard", "-t", "TARGETS", "-o"});
}

QStringList visibleWindows(qint64 pid, const QString& name)
{
    // Without --all, xdotool takes a window that matches any one of the conditions, so another
    // program's window with a fitting name would count. The ids come one to a line, and the empty
    // part after the last newline is skipped.
    return QString::fromLatin1(runTool(QStringLiteral("xdotool"),
                                       {"search", "--all", "--onlyvisible", "--pid", QString::number(pid), "--name", name}))
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

bool overlayUnderPointer(xcb_connection_t* c, qint64 pid)
{
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_query_pointer_reply_t* where = xcb_query_pointer_reply(c, xcb_query_pointer(c, root), nullptr);
    // The root's direct child under the pointer, none over the bare root. A window manager usually
    // puts managed windows inside frames of its own, whereas an override-redirect window stays
    // directly below the root and is found here itself.
    const xcb_window_t top = where ? where->child : XCB_NONE;
    std::free(where);
    if (top == XCB_NONE)
        return false;
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, top), nullptr);
    const bool bypasses = attributes && attributes->override_redirect;
    std::free(attributes);
    if (!bypasses)
        return false;
    static const char kPid[] = "_NET_WM_PID";
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof kPid - 1, kPid), nullptr);
    if (!atom)
        return false;
    xcb_get_property_reply_t* value =
        xcb_get_property_reply(c, xcb_get_property(c, 0, top, atom->atom, XCB_ATOM_CARDINAL, 0, 1), nullptr);
    std::free(atom);
    // One 32-bit unit was asked for. A property that is absent or not a CARDINAL comes back with
    // length 0, so the length is checked before the value is read.
    const bool ours = value && xcb_get_property_value_length(value) >= 4
        && *static_cast<const std::uint32_t*>(xcb_get_property_value(value)) == std::uint32_t(pid);
    std::free(value);
    return ours;
}

void pointAt(qint64 pid, int x, int y)
{
    // Three pixels short of the target both ways: for (230, 170) the pointer waits at (227, 167).
    // The last move then really changes the position; a move to the same place would send no
    // motion event.
    xdotool({"mousemove", QString::number(x - 3), QString::number(y - 3)});
    // The overlay has come up once the top window under the pointer is one of the program's
    // that bypasses the window manager (its other windows are managed, or elsewhere); the move
    // after that is the first it sees.
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    EXPECT_TRUE(!xcb_connection_has_error(c) && TestSupport::waitUntil([&] { return overlayUnderPointer(c, pid); }, 30000))
        << "no overlay of the program came under the pointer at " << x << "," << y;
    xcb_disconnect(c);
    xdotool({"mousemove", QString::number(x), QString::number(y)});
}

void dragFrom(QPoint from, QPoint to)
{
    xdotool({"mousedown", "1"});
    QThread::msleep(200);
    // From (230, 170) to (330, 250) the stop on the way is (280, 210), so the window sees motion
    // with the button down before the end point.
    xdotool({"mousemove", QString::number((from.x() + to.x()) / 2), QString::number((from.y() + to.y()) / 2)});
    QThread::msleep(200);
    xdotool({"mousemove", QString::number(to.x()), QString::number(to.y())});
    QThread::msleep(300);
    xdotool({"mouseup", "1"});
}

void dragArea(qint64 pid, QPoint from, QPoint to)
{
    xdotool({"mousemove", "700", "600"});
    xdotool({"key", "ctrl+shift+4"});
    pointAt(pid, from.x(), from.y());
    dragFrom(from, to);
}

QByteArray clipboardData(const QString& type)
{
    return runTool(QStringLiteral("xclip"), {"-selection", "clipboard", "-t", type, "-o"});
}

QByteArray primarySelection() { return runTool(QStringLiteral("xclip"), {"-selection", "primary", "-o"}); }

QRgb rootPixel(xcb_connection_t* c, QPoint at)
{
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    xcb_get_image_reply_t* reply = xcb_get_image_reply(
        c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, qint16(at.x()), qint16(at.y()), 1, 1, ~0u), nullptr);
    // Stays 0 when the server refuses, as for a point off the screen. Black that was really read
    // is 0xff000000, so the two differ.
    QRgb pixel = 0;
    if (reply && xcb_get_image_data_length(reply) >= 4) {
        const uint8_t* bytes = xcb_get_image_data(reply);
        // The bytes lie as blue, green, red, the layout of a little-endian server with 32 bits per
        // pixel.
        pixel = qRgb(bytes[2], bytes[1], bytes[0]);
    }
    std::free(reply);
    return pixel;
}

bool toolsInstalled(const QStringList& tools, QString* missing)
{
    for (const QString& tool : tools) {
        if (QStandardPaths::findExecutable(tool).isEmpty()) {
            if (missing)
                *missing = tool;
            return false;
        }
    }
    return true;
}

std::vector<quint32> values32(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property)
{
    // The length counts 32-bit units, so at most 1024 values are read and a longer property is cut
    // there.
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), nullptr);
    std::vector<quint32> values;
    if (reply && reply->format == 32) {
        const auto* v = static_cast<const quint32*>(xcb_get_property_value(reply));
        // xcb gives the length in bytes: 12 bytes make 3 values.
        values.assign(v, v + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return values;
}

} // namespace X11Tools

void MorvexProgram::start(QJsonObject defaults, const QStringList& arguments,
                          const std::function<bool(const QString& name)>& keep)
{
    ASSERT_TRUE(m_config.isValid());
    // Overrides whatever the caller stored under this key.
    defaults.insert(QStringLiteral("hasCompletedOnboarding"), true);
    TestSupport::writeFile(m_config.filePath(QStringLiteral("morvex/defaults.json")), QJsonDocument(defaults).toJson());
    ASSERT_TRUE(m_temp.isValid());
    QProcessEnvironment environment = TestSupport::morvexEnvironment(m_config.path());
    environment.insert(QStringLiteral("TMPDIR"), m_temp.path());
    m_process.setProcessEnvironment(environment);
    // Puts standard error into what output() returns, where the tests look for messages and
    // sanitizer reports.
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.start(TestSupport::morvexExecutable(), arguments);
    ASSERT_TRUE(m_process.waitForStarted(10000));
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] {
            // Drops what the program writes while it comes up. The wait also ends when the process
            // dies, which the assertion below tells apart from being ready.
            m_process.readAll();
            return m_process.state() != QProcess::Running || TestSupport::catchesSigterm(m_process.processId());
        },
        60000));
    ASSERT_EQ(m_process.state(), QProcess::Running) << m_process.readAll().toStdString();
    // An ordinary start opens the home window; it would be in every shot. It may come up
    // a while after the keys, so whatever shows is hidden until nothing has shown for a second.
    bool hidSome = false;
    QElapsedTimer quiet;
    quiet.start();
    TestSupport::waitUntil(
        [&] {
            bool hid = false;
            for (const QString& id : X11Tools::visibleWindows(m_process.processId())) {
                const QString name = QString::fromUtf8(X11Tools::runTool(QStringLiteral("xdotool"), {"getwindowname", id})).trimmed();
                if (keep && keep(name))
                    continue;
                X11Tools::xdotool({"windowunmap", "--sync", id});
                hid = true;
            }
            if (hid) {
                hidSome = true;
                quiet.restart();
            }
            // Quiet alone is not enough, since the first window may not have come yet. A window
            // hidden at 3 s restarts the clock, and the wait ends just after 4 s if no other
            // follows. If `keep` accepts every window, the full 10 s pass, and that is no failure.
            return hidSome && quiet.elapsed() > 1000;
        },
        10000);
    TestSupport::waitUntil([] { return false; }, 500); // what it covered paints again
}

void MorvexProgram::stop() { TestSupport::stopProgram(m_process); }

void MorvexProgram::limitDescriptors(unsigned long limit)
{
    // Runs in the child between fork and exec, so this process keeps its own limits. `limit` is
    // captured by value because the call comes only at start(), after this function has returned.
    m_process.setChildProcessModifier([limit] {
        const rlimit both{rlim_t(limit), rlim_t(limit)};
        ::setrlimit(RLIMIT_NOFILE, &both);
    });
}

std::optional<int> MorvexProgram::waitForExit(int timeoutMs)
{
    // waitForFinished returns false for a process that has already ended, so it is asked only
    // while one runs; otherwise an early exit would look like a timeout.
    if (m_process.state() != QProcess::NotRunning && !m_process.waitForFinished(timeoutMs))
        return std::nullopt;
    if (m_process.exitStatus() != QProcess::NormalExit)
        return std::nullopt;
    return m_process.exitCode();
}
