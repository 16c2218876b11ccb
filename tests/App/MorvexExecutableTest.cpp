// Starts the built morvex program as a user would and ends it the way the session does.

#include "Platform/Linux/LocalApplicationEvents.h"
#include "TrayHost.h"
#include "common/TestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <string>

namespace {

using TestSupport::catchesSigterm;

// Why the X display cannot be used, or nothing when it can.
std::optional<QString> displayProblem()
{
    const QString display = qEnvironmentVariable("DISPLAY");
    if (display.isEmpty())
        return QStringLiteral("no X display: DISPLAY is not set (scripts/test starts one)");
    QProcess probe;
    probe.start(QStringLiteral("xdpyinfo"), {QStringLiteral("-display"), display});
    if (!probe.waitForFinished(10000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
        return QStringLiteral("X display %1 is not reachable").arg(display);
    return std::nullopt;
}

// A settings folder of a user who went through the first-run window.
void completeOnboarding(const QString& configHome)
{
    TestSupport::writeFile(configHome + QStringLiteral("/morvex/defaults.json"), R"({"hasCompletedOnboarding": true})");
}

// Polls while draining the child's output, so a chatty child never blocks on a full pipe.
bool waitFor(QProcess& process, const std::function<bool()>& done, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        process.waitForFinished(20);
    }
    return true;
}

// A display number no X server serves here: neither its socket nor its lock file exists.
QString unservedDisplay()
{
    for (int n = 999;; ++n) {
        if (!QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)) && !QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
            return QStringLiteral(":%1").arg(n);
    }
}

// An X server of the test's own at one depth, for as long as it lives; its display is empty
// when none came up. The numbers are those the test script takes its servers from, each
// skipped while another server holds it.
class XServerAtDepth {
public:
    explicit XServerAtDepth(int depth)
    {
        for (int n = 91; n <= 190 && m_display.isEmpty(); ++n) {
            if (QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
                continue;
            // Xvfb writes the display's number to -displayfd once it serves it.
            m_server.start(QStringLiteral("Xvfb"), {QStringLiteral(":%1").arg(n), QStringLiteral("-displayfd"), QStringLiteral("1"),
                                                     QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("640x480x%1").arg(depth),
                                                     QStringLiteral("-nolisten"), QStringLiteral("tcp")});
            if (!m_server.waitForStarted(10000))
                return;
            QDeadlineTimer deadline(30000);
            while (!m_server.canReadLine() && m_server.state() == QProcess::Running && !deadline.hasExpired())
                m_server.waitForReadyRead(100);
            if (m_server.canReadLine()) {
                m_display = QLatin1Char(':') + QString::fromLatin1(m_server.readLine()).trimmed();
            } else {
                m_server.kill();
                m_server.waitForFinished(10000);
            }
        }
    }
    ~XServerAtDepth()
    {
        if (m_server.state() == QProcess::NotRunning)
            return;
        m_server.terminate();
        if (!m_server.waitForFinished(10000)) {
            m_server.kill();
            m_server.waitForFinished(10000);
        }
    }
    XServerAtDepth(const XServerAtDepth&) = delete;
    XServerAtDepth& operator=(const XServerAtDepth&) = delete;

    QString display() const { return m_display; }

private:
    QProcess m_server;
    QString m_display;
};

// Starts the program on `display` as a user past the first run, its settings in `configHome`.
void startOn(QProcess& morvex, const QString& display, const QTemporaryDir& configHome)
{
    completeOnboarding(configHome.path());
    QProcessEnvironment env = TestSupport::morvexEnvironment(configHome.path());
    env.insert(QStringLiteral("DISPLAY"), display);
    morvex.setProcessEnvironment(env);
    morvex.start(TestSupport::morvexExecutable(), {});
}

} // namespace

TEST(MorvexExecutable, QuitsWithExitCodeZeroOnSigterm)
{
    ASSERT_TRUE(QFileInfo(TestSupport::morvexExecutable()).isExecutable()) << qPrintable(TestSupport::morvexExecutable());
    if (const auto problem = displayProblem())
        GTEST_SKIP() << qPrintable(*problem);

    const QByteArray corrupt = "{ this is not json";
    const struct {
        const char* name;
        bool corruptSettings;
    } cases[] = {{"fresh settings folder", false}, {"corrupt settings file", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir configHome;
        ASSERT_TRUE(configHome.isValid());
        const QString settings = configHome.filePath(QStringLiteral("morvex/defaults.json"));
        if (c.corruptSettings)
            TestSupport::writeFile(settings, corrupt);

        QProcess morvex;
        morvex.setProcessEnvironment(TestSupport::morvexEnvironment(configHome.path()));
        morvex.start(TestSupport::morvexExecutable(), {});
        ASSERT_TRUE(morvex.waitForStarted(10000)) << qPrintable(morvex.errorString());
        const bool ready = waitFor(morvex, [&] { return morvex.state() != QProcess::Running || catchesSigterm(morvex.processId()); },
                                   60000);
        ASSERT_TRUE(ready && morvex.state() == QProcess::Running)
            << (ready ? "morvex ended before it watched SIGTERM, with exit code " : "morvex did not watch SIGTERM in time")
            << (ready ? std::to_string(morvex.exitCode()) : std::string()) << ": " << morvex.readAllStandardError().toStdString();

        ASSERT_EQ(::kill(pid_t(morvex.processId()), SIGTERM), 0);
        ASSERT_TRUE(morvex.waitForFinished(30000)) << "still running after SIGTERM";
        const QByteArray errors = morvex.readAllStandardError();
        EXPECT_EQ(morvex.exitStatus(), QProcess::NormalExit) << errors.toStdString();
        EXPECT_EQ(morvex.exitCode(), 0) << errors.toStdString();
        // The display has no system tray: said once, and the program ran on regardless. (With a
        // journal the line goes there instead.)
        if (!QFileInfo::exists(QStringLiteral("/dev/log"))) {
            EXPECT_EQ(errors.count("Morvex: no system tray is available"), 1) << errors.toStdString();
        }

        // Registered defaults are never written, only the build that ran and, should the first-run
        // window's access check have ticked before the signal was handled, the launch-at-login
        // choice it makes; an unreadable file is kept beside the new start.
        QFile written(settings);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        QStringList keys = QJsonDocument::fromJson(written.readAll()).object().keys();
        keys.removeOne(QStringLiteral("launchAtLoginChosen"));
        EXPECT_EQ(keys, QStringList{QStringLiteral("lastRunBuild")})
            << "written: " << qPrintable(keys.join(QStringLiteral(", "))) << "\n" << errors.toStdString();
        const QStringList aside = QDir(configHome.filePath(QStringLiteral("morvex")))
                                      .entryList({QStringLiteral("defaults.json.unreadable-*")}, QDir::Files);
        EXPECT_EQ(aside.size(), c.corruptSettings ? 1 : 0) << qPrintable(aside.join(QStringLiteral(", ")));
    }
}

TEST(MorvexExecutable, SaysSoWhenThereIsNoDisplay)
{
    ASSERT_TRUE(QFileInfo(TestSupport::morvexExecutable()).isExecutable()) << qPrintable(TestSupport::morvexExecutable());
    QTemporaryDir configHome;
    QProcessEnvironment env = TestSupport::morvexEnvironment(configHome.path());
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));

    QProcess morvex;
    morvex.setProcessEnvironment(env);
    morvex.start(TestSupport::morvexExecutable(), {});
    ASSERT_TRUE(morvex.waitForFinished(30000));
    EXPECT_EQ(morvex.exitStatus(), QProcess::NormalExit);
    EXPECT_NE(morvex.exitCode(), 0);
    EXPECT_TRUE(morvex.readAllStandardError().contains("DISPLAY"));
}

TEST(MorvexExecutable, APlatformOrDisplayThatCannotBeReachedEndsWithExitCodeOneAndSaysWhy)
{
    ASSERT_TRUE(QFileInfo(TestSupport::morvexExecutable()).isExecutable()) << qPrintable(TestSupport::morvexExecutable());
    const QString unserved = unservedDisplay();
    const struct {
        const char* name;
        QStringList arguments;
        QString platformVariable;
        QString display;
        QString named; // what the message names
    } cases[] = {
        {"-platform x", {QStringLiteral("-platform"), QStringLiteral("x")}, {}, {}, QStringLiteral("\"x\"")},
        // Qt takes an empty value for no platform at all, not for its default.
        {"-platform ''", {QStringLiteral("-platform"), QString()}, {}, {}, QStringLiteral("\"\"")},
        {"QT_QPA_PLATFORM=x", {}, QStringLiteral("x"), {}, QStringLiteral("\"x\"")},
        {"a display nobody serves", {}, {}, unserved, unserved},
        {"-display naming a display nobody serves", {QStringLiteral("-display"), unserved}, {}, {}, unserved},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir configHome;
        QProcessEnvironment env = TestSupport::morvexEnvironment(configHome.path());
        if (!c.platformVariable.isEmpty())
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), c.platformVariable);
        // Some display is named, so that only the platform or the display itself is wrong.
        env.insert(QStringLiteral("DISPLAY"), c.display.isEmpty() ? env.value(QStringLiteral("DISPLAY"), QStringLiteral(":0")) : c.display);
        QProcess morvex;
        morvex.setProcessEnvironment(env);
        morvex.start(TestSupport::morvexExecutable(), c.arguments);
        ASSERT_TRUE(morvex.waitForFinished(60000)) << "still running";
        const QByteArray errors = morvex.readAllStandardError();
        EXPECT_EQ(morvex.exitStatus(), QProcess::NormalExit) << errors.toStdString();
        EXPECT_EQ(morvex.exitCode(), 1) << errors.toStdString();
        EXPECT_TRUE(errors.startsWith("Morvex ")) << errors.toStdString();
        EXPECT_TRUE(errors.contains(c.named.toUtf8())) << errors.toStdString();
    }
}

TEST(MorvexExecutable, ASecondStartHandsItsFilesOverWhateverQtOptionsItCarries)
{
    ASSERT_TRUE(QFileInfo(TestSupport::morvexExecutable()).isExecutable()) << qPrintable(TestSupport::morvexExecutable());
    Platform::Linux::LocalApplicationEvents running;
    ASSERT_EQ(running.claimInstance({}), Platform::ApplicationEvents::Role::primary);
    QList<QUrl> handed;
    QObject::connect(&running, &Platform::ApplicationEvents::openFilesRequested, [&](const QList<QUrl>& files) { handed = files; });

    QTemporaryDir configHome;
    QProcessEnvironment env = TestSupport::morvexEnvironment(configHome.path());
    env.remove(QStringLiteral("DISPLAY")); // handing over needs no display
    QProcess second;
    second.setProcessEnvironment(env);
    second.setWorkingDirectory(configHome.path());
    second.start(TestSupport::morvexExecutable(), {QStringLiteral("-platform"), QStringLiteral("no-such-platform"), QStringLiteral("shot.png")});
    ASSERT_TRUE(second.waitForStarted(10000)) << qPrintable(second.errorString());
    QDeadlineTimer deadline(30000);
    while (second.state() != QProcess::NotRunning && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10); // the running instance answers
        second.waitForFinished(10);
    }
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
    EXPECT_EQ(handed, QList<QUrl>{QUrl::fromLocalFile(configHome.filePath(QStringLiteral("shot.png")))});
}

TEST(MorvexExecutable, DocksItsTrayIconAndOpensTheHomeWindowOnStart)
{
    ASSERT_TRUE(QFileInfo(TestSupport::morvexExecutable()).isExecutable()) << qPrintable(TestSupport::morvexExecutable());
    if (const auto problem = displayProblem())
        GTEST_SKIP() << qPrintable(*problem);
    TrayHost tray(qgetenv("DISPLAY"));
    if (!tray.isManaging())
        GTEST_SKIP() << "another system tray already runs on this display";

    QTemporaryDir configHome;
    completeOnboarding(configHome.path());
    QProcessEnvironment env = TestSupport::morvexEnvironment(configHome.path());
    // No status-notifier host to prefer over the X11 tray.
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("disabled:"));
    QProcess morvex;
    morvex.setProcessEnvironment(env);
    morvex.start(TestSupport::morvexExecutable(), {});
    ASSERT_TRUE(morvex.waitForStarted(10000)) << qPrintable(morvex.errorString());

    const auto icon = tray.waitForDockRequest(60000, [&] { morvex.waitForFinished(20); });
    EXPECT_TRUE(icon) << "no dock request: " << morvex.readAllStandardError().toStdString();
    EXPECT_TRUE(waitFor(morvex, [&] { return tray.hasTopLevelNamed("Morvex Settings"); }, 30000));
    EXPECT_EQ(morvex.state(), QProcess::Running);

    ASSERT_TRUE(waitFor(morvex, [&] { return catchesSigterm(morvex.processId()); }, 30000));
    ASSERT_EQ(::kill(pid_t(morvex.processId()), SIGTERM), 0);
    ASSERT_TRUE(morvex.waitForFinished(30000)) << "still running after SIGTERM";
    EXPECT_EQ(morvex.exitCode(), 0) << morvex.readAllStandardError().toStdString();
}

// Qt's xcb cannot draw on an 8-bit display: Morvex ends at once with exit code 1 and says why.
// On a 16-bit one it draws but cannot grab: it runs, says plainly that grabs need a 24- or
// 32-bit display, and ends in order on SIGTERM.
TEST(MorvexExecutable, ADisplayItCannotDrawOnEndsItWithExitCodeOneAndOneItCannotGrabIsSaidPlainly)
{
    ASSERT_TRUE(QFileInfo(TestSupport::morvexExecutable()).isExecutable()) << qPrintable(TestSupport::morvexExecutable());
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
        GTEST_SKIP() << "Xvfb is not installed (scripts/packages.txt lists it)";
    {
        SCOPED_TRACE("depth 8");
        XServerAtDepth server(8);
        ASSERT_FALSE(server.display().isEmpty()) << "no 8-bit Xvfb came up";
        QTemporaryDir configHome;
        QProcess morvex;
        startOn(morvex, server.display(), configHome);
        ASSERT_TRUE(morvex.waitForFinished(60000)) << "still running";
        const QByteArray errors = morvex.readAllStandardError();
        EXPECT_EQ(morvex.exitStatus(), QProcess::NormalExit) << errors.toStdString();
        EXPECT_EQ(morvex.exitCode(), 1) << errors.toStdString();
        EXPECT_TRUE(errors.startsWith("Morvex cannot start: ")) << errors.toStdString();
        EXPECT_TRUE(errors.contains(server.display().toUtf8() + "\" is 8-bit, and Morvex needs a 24- or 32-bit display"))
            << errors.toStdString();
    }
    {
        SCOPED_TRACE("depth 16");
        XServerAtDepth server(16);
        ASSERT_FALSE(server.display().isEmpty()) << "no 16-bit Xvfb came up";
        QTemporaryDir configHome;
        QProcess morvex;
        startOn(morvex, server.display(), configHome);
        ASSERT_TRUE(morvex.waitForStarted(10000)) << qPrintable(morvex.errorString());
        QByteArray errors;
        const QByteArray said = "Morvex: screenshots are off: screen grabs need a 24- or 32-bit display, and this one is 16-bit";
        // With a journal the line goes there instead.
        const bool toStderr = !QFileInfo::exists(QStringLiteral("/dev/log"));
        const bool ready = waitFor(
            morvex,
            [&] {
                errors += morvex.readAllStandardError();
                return morvex.state() != QProcess::Running || (catchesSigterm(morvex.processId()) && (!toStderr || errors.contains(said)));
            },
            60000);
        ASSERT_TRUE(ready && morvex.state() == QProcess::Running) << errors.toStdString();
        ASSERT_EQ(::kill(pid_t(morvex.processId()), SIGTERM), 0);
        ASSERT_TRUE(morvex.waitForFinished(30000)) << "still running after SIGTERM";
        errors += morvex.readAllStandardError();
        EXPECT_EQ(morvex.exitStatus(), QProcess::NormalExit) << errors.toStdString();
        EXPECT_EQ(morvex.exitCode(), 0) << errors.toStdString();
    }
}
