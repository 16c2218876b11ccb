#include "MorvexProgram.h"

#include "common/TestSupport.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

namespace DesktopTools {

QByteArray runTool(const QString& program, const QStringList& arguments, int timeoutMs)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(1000);
        return {};
    }
    return process.exitCode() == 0 ? process.readAllStandardOutput() : QByteArray();
}

void xdotool(const QStringList& arguments)
{
    runTool(QStringLiteral("xdotool"), arguments);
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

QByteArray clipboardData(const QString& type)
{
    return runTool(QStringLiteral("xclip"), {"-selection", "clipboard", "-t", type, "-o"});
}

QImage clipboardImage()
{
    return QImage::fromData(clipboardData(QStringLiteral("image/tiff")), "TIFF");
}

QByteArray clipboardTargets()
{
    return clipboardData(QStringLiteral("TARGETS"));
}

QString clipboardText()
{
    return QString::fromUtf8(clipboardData(QStringLiteral("UTF8_STRING")));
}

QRgb rootPixel(xcb_connection_t* c, QPoint at)
{
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    xcb_get_image_reply_t* reply = xcb_get_image_reply(
        c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, qint16(at.x()), qint16(at.y()), 1, 1, ~0u), nullptr);
    QRgb pixel = 0;
    if (reply && xcb_get_image_data_length(reply) >= 4) {
        const uint8_t* bytes = xcb_get_image_data(reply);
        pixel = qRgb(bytes[2], bytes[1], bytes[0]);
    }
    std::free(reply);
    return pixel;
}

} // namespace DesktopTools

using namespace DesktopTools;

MorvexProgram::~MorvexProgram() { stop(); }

void MorvexProgram::start(QJsonObject defaults)
{
    ASSERT_TRUE(m_config.isValid());
    defaults.insert(QStringLiteral("hasCompletedOnboarding"), true);
    TestSupport::writeFile(m_config.filePath(QStringLiteral("morvex/defaults.json")), QJsonDocument(defaults).toJson());
    m_process.setProcessEnvironment(TestSupport::morvexEnvironment(m_config.path()));
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.start(TestSupport::morvexExecutable(), {});
    ASSERT_TRUE(m_process.waitForStarted(10000));
    // It watches SIGTERM only once its keys are grabbed.
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] {
            m_output += m_process.readAll();
            return m_process.state() != QProcess::Running || TestSupport::catchesSigterm(m_process.processId());
        },
        60000));
    ASSERT_EQ(m_process.state(), QProcess::Running) << output();
    // An ordinary start opens the home window; it would be in every shot. It may come up a
    // while after the keys, so it is hidden until it has not shown for a second. Only it: the
    // floating panels built ahead of time must stay as the program left them.
    bool hidSome = false;
    QElapsedTimer quiet;
    quiet.start();
    TestSupport::waitUntil(
        [&] {
            QStringList shown = QString::fromLatin1(runTool(QStringLiteral("xdotool"),
                                                            {"search", "--onlyvisible", "--pid",
                                                             QString::number(m_process.processId()), "--name", "."}))
                                    .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            // The search matches loosely: the name itself decides.
            shown.removeIf([](const QString& id) {
                return runTool(QStringLiteral("xdotool"), {"getwindowname", id}).trimmed() != "Morvex Settings";
            });
            for (const QString& id : shown)
                xdotool({"windowunmap", "--sync", id});
            if (!shown.isEmpty()) {
                hidSome = true;
                quiet.restart();
            }
            return hidSome && quiet.elapsed() > 1000;
        },
        10000);
    TestSupport::waitUntil([] { return false; }, 500); // what it covered paints again
}

void MorvexProgram::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    ::kill(pid_t(m_process.processId()), SIGTERM);
    if (!m_process.waitForFinished(30000))
        m_process.kill();
    m_process.waitForFinished(5000);
}

std::string MorvexProgram::output()
{
    m_output += m_process.readAll();
    return m_output.toStdString();
}

void MorvexProgram::dragArea(QPoint from, QPoint to)
{
    xdotool({"mousemove", "700", "600"});
    xdotool({"key", "ctrl+shift+4"});
    pointAt(from.x(), from.y());
    xdotool({"mousedown", "1"});
    QThread::msleep(200);
    xdotool({"mousemove", QString::number((from.x() + to.x()) / 2), QString::number((from.y() + to.y()) / 2)});
    QThread::msleep(200);
    xdotool({"mousemove", QString::number(to.x()), QString::number(to.y())});
    QThread::msleep(300);
    xdotool({"mouseup", "1"});
}

void MorvexProgram::pointAt(int x, int y)
{
    QThread::msleep(1200);
    xdotool({"mousemove", QString::number(x - 3), QString::number(y - 3)});
    QThread::msleep(300);
    xdotool({"mousemove", QString::number(x), QString::number(y)});
    QThread::msleep(300);
}
