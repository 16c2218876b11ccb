// The settings window of the built morvex program on the X server, driven with xdotool under
// a window manager: the window a second start brings forward, and its controls doing what
// they say.

#include "DesktopProgram.h"

#include "App/AppHomeWindow.h"
#include "Platform/DefaultsStore.h"
#include "Platform/Services.h"
#include "Settings/PreferenceKeys.h"
#include "Settings/Preferences.h"
#include "Settings/Pages/SettingsView.h"
#include "common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLayout>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

namespace {

struct ToolRun {
    int exitCode = -1;
    QString output;
};

ToolRun run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    ToolRun result;
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(1000);
        return result;
    }
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.output = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    return result;
}

QString xdotool(const QStringList& arguments)
{
    return run(QStringLiteral("xdotool"), arguments).output;
}

class SettingsWindowX11Test : public testing::Test {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "Qt does not run on an X server here; scripts/test provides one";
        for (const char* tool : {"xdotool", "xwininfo", "openbox"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                GTEST_SKIP() << tool << " is not installed (scripts/packages.txt lists it)";
        }
        ASSERT_TRUE(config.isValid());
        windowManager = std::make_unique<DesktopProgram>(QStringLiteral("openbox"));
        ASSERT_TRUE(windowManager->started());
        QThread::msleep(500); // openbox takes the screen over
    }

    void TearDown() override
    {
        if (morvex.state() != QProcess::NotRunning) {
            ::kill(pid_t(morvex.processId()), SIGTERM);
            if (!morvex.waitForFinished(30000))
                morvex.kill();
            morvex.waitForFinished(5000);
        }
        windowManager.reset();
    }

    QProcessEnvironment environment() const { return TestSupport::morvexEnvironment(config.path()); }

    // Starts morvex past its first run; it opens the settings window.
    void startMorvex(QJsonObject defaults = {})
    {
        defaults.insert(QStringLiteral("hasCompletedOnboarding"), true);
        TestSupport::writeFile(config.filePath(QStringLiteral("morvex/defaults.json")), QJsonDocument(defaults).toJson());
        morvex.setProcessEnvironment(environment());
        morvex.setProcessChannelMode(QProcess::MergedChannels);
        morvex.start(TestSupport::morvexExecutable(), {});
        ASSERT_TRUE(morvex.waitForStarted(10000));
        ASSERT_TRUE(TestSupport::waitUntil(
            [&] {
                morvex.readAll();
                return morvex.state() != QProcess::Running || TestSupport::catchesSigterm(morvex.processId());
            },
            60000));
        ASSERT_EQ(morvex.state(), QProcess::Running);
        ASSERT_TRUE(TestSupport::waitUntil([&] { return !(window = settingsWindow()).isEmpty(); }, 20000))
            << "no settings window came up";
    }

    QString settingsWindow() const
    {
        return xdotool({"search", "--onlyvisible", "--pid", QString::number(morvex.processId()), "--name", "Morvex Settings"})
            .section(QLatin1Char('\n'), 0, 0);
    }

    bool isViewable(const QString& id) const
    {
        return run(QStringLiteral("xwininfo"), {"-id", id}).output.contains(QLatin1String("Map State: IsViewable"));
    }

    // Where the window's content starts on the screen.
    QPoint origin(const QString& id) const
    {
        const QString info = run(QStringLiteral("xwininfo"), {"-id", id}).output;
        const auto number = [&](const char* label) {
            const QRegularExpressionMatch m = QRegularExpression(QLatin1String(label) + QStringLiteral(":\\s+(-?\\d+)")).match(info);
            return m.hasMatch() ? m.captured(1).toInt() : -100000;
        };
        return {number("Absolute upper-left X"), number("Absolute upper-left Y")};
    }

    // The centre of a control of the settings window showing `tab`, on the screen: the same
    // window laid out here, unseen, gives its place inside the window.
    QPoint controlOnScreen(SettingsTab tab, const QString& objectName)
    {
        Platform::DefaultsStore& defaults = Platform::services().get<Platform::DefaultsStore>();
        Preferences::registerDefaults(defaults);
        defaults.set(PreferenceKeys::settingsSelectedTab, rawValue(tab));
        SettingsEnvironment env = SettingsEnvironment::system();
        env.defaults = &defaults;
        AppHomeWindow twin(new SettingsView(env));
        twin.setAttribute(Qt::WA_DontShowOnScreen);
        twin.show();
        twin.layout()->activate();
        QCoreApplication::processEvents();
        auto* control = twin.findChild<QWidget*>(objectName);
        EXPECT_TRUE(control) << objectName.toStdString();
        if (!control)
            return {};
        const QPoint inside = control->mapTo(&twin, control->rect().center());
        twin.hide();
        return origin(window) + inside;
    }

    static void click(QPoint at)
    {
        xdotool({"mousemove", QString::number(at.x()), QString::number(at.y())});
        QThread::msleep(150);
        xdotool({"click", "1"});
    }

    QTemporaryDir config;
    std::unique_ptr<DesktopProgram> windowManager;
    QProcess morvex;
    QString window;
};

TEST_F(SettingsWindowX11Test, SecondStartBringsTheWindowBackAndTheLoginSwitchWritesTheAutostartEntry)
{
    startMorvex();
    xdotool({"windowminimize", "--sync", window});
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !isViewable(window); }, 10000)) << "the window did not minimise";

    QProcess second;
    second.setProcessEnvironment(environment());
    second.start(TestSupport::morvexExecutable(), {});
    ASSERT_TRUE(second.waitForFinished(60000));
    EXPECT_EQ(second.exitCode(), 0);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return isViewable(window); }, 15000)) << "the window was not brought back";
    EXPECT_TRUE(TestSupport::waitUntil([&] { return xdotool({"getactivewindow"}) == window; }, 10000))
        << "the window is back but not active";
    EXPECT_EQ(settingsWindow(), window) << "the same window, not a second one";

    const QString entry = config.filePath(QStringLiteral("autostart/morvex.desktop"));
    ASSERT_FALSE(QFile::exists(entry));
    const QPoint loginSwitch = controlOnScreen(SettingsTab::general, QStringLiteral("launchAtLogin"));
    click(loginSwitch);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return QFile::exists(entry); }, 10000)) << "no autostart entry";
    EXPECT_TRUE(TestSupport::readFile(entry).contains("--autostart"));
    click(loginSwitch);
    EXPECT_TRUE(TestSupport::waitUntil([&] { return !QFile::exists(entry); }, 10000)) << "the entry stayed";
}

} // namespace
