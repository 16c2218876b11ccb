// The first run with the built morvex program and a fresh profile: the welcome window at start,
// the area chord and a drag moving it on, the preview corner and duration picked, Finish
// stored, and no welcome window the next time.

#include "DesktopProgram.h"
#include "MorvexProgram.h"

#include "Onboarding/OnboardingView.h"
#include "Onboarding/Relauncher.h"
#include "Platform/DefaultsStore.h"
#include "Platform/Services.h"
#include "Settings/PreferenceKeys.h"
#include "Settings/Preferences.h"

#include "common/TestSupport.h"

#include <QAbstractButton>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <optional>

namespace {

using X11Tools::dragArea;
using X11Tools::runTool;
using X11Tools::xdotool;

class FirstRunX11Test : public testing::Test {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "Qt does not run on an X server here (platform " << qPrintable(QGuiApplication::platformName())
                         << "); scripts/test provides one";
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            GTEST_SKIP() << "xdotool is not installed (scripts/packages.txt lists it)";
        ASSERT_TRUE(config.isValid());
        ASSERT_TRUE(QFileInfo(TestSupport::morvexExecutable()).isExecutable());
    }
    void TearDown() override
    {
        stopMorvex();
        windowManager.reset();
        privateServer.reset();
        if (savedDisplay)
            qputenv("DISPLAY", *savedDisplay);
    }

    // A private X server with a window manager, for what a window manager does to the shared
    // one's root (it leaves its properties there when it goes). What starts from now on goes there.
    void usePrivateDisplayWithWindowManager()
    {
        for (const char* tool : {"Xvfb", "openbox"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                GTEST_SKIP() << tool << " is not installed (scripts/packages.txt lists it)";
        }
        privateServer = std::make_unique<DesktopProgram>(
            QStringLiteral("Xvfb"), QStringList{"-displayfd", "1", "-screen", "0", "1280x800x24", "-nolisten", "tcp", "-noreset"});
        const QByteArray number = privateServer->firstLine();
        ASSERT_FALSE(number.isEmpty()) << "the private X server did not come up";
        savedDisplay = qgetenv("DISPLAY");
        qputenv("DISPLAY", ":" + number);
        windowManager = std::make_unique<DesktopProgram>(QStringLiteral("openbox"), QStringList{"--sm-disable"});
        ASSERT_TRUE(windowManager->started());
        ASSERT_TRUE(windowManager->owns("WM_S0")) << "openbox did not take the screen over";
    }

    // Starts morvex on the profile in `config` and waits until its keys are grabbed.
    void startMorvex()
    {
        morvex.setProcessEnvironment(TestSupport::morvexEnvironment(config.path()));
        morvex.setProcessChannelMode(QProcess::MergedChannels);
        morvex.start(TestSupport::morvexExecutable(), {});
        ASSERT_TRUE(morvex.waitForStarted(10000));
        ASSERT_TRUE(waitFor([&] { return TestSupport::catchesSigterm(morvex.processId()); }, 60000))
            << "morvex did not come up: " << output.toStdString();
    }

    void stopMorvex() { TestSupport::stopProgram(morvex); }

    // Runs the loop (collecting morvex's output) until `done` holds.
    bool waitFor(const std::function<bool()>& done, int timeoutMs)
    {
        return TestSupport::waitUntil(
            [&] {
                output += morvex.readAll();
                return done();
            },
            timeoutMs);
    }

    // The visible windows of morvex with that title.
    QStringList windows(const QString& title)
    {
        return X11Tools::visibleWindows(morvex.processId(), QStringLiteral("^") + title + QStringLiteral("$"));
    }

    static QString describe(const QStringList& ids)
    {
        QString out;
        for (const QString& id : ids)
            out += id + QLatin1Char(' ') + QString::fromLatin1(runTool(QStringLiteral("xprop"), {"-id", id, "WM_NAME", "_NET_WM_NAME", "WM_CLASS"})) + QLatin1Char(';');
        return out;
    }

    QJsonObject storedDefaults() const
    {
        return QJsonDocument::fromJson(TestSupport::readFile(config.filePath(QStringLiteral("morvex/defaults.json")))).object();
    }
    bool stored(const QString& key, const QJsonValue& value) const { return storedDefaults().value(key) == value; }

    // Where the button `name` of a step's page lies in the first-run window: the same view laid
    // out here, never on screen, with the program's own code and fonts.
    static QPoint buttonInWindow(OnboardingStep step, const QString& name)
    {
        auto& defaults = Platform::services().get<Platform::DefaultsStore>();
        Preferences::registerDefaults(defaults);
        defaults.set(PreferenceKeys::onboardingStep, rawValue(step));
        OnboardingEnvironment env;
        env.defaults = &defaults;
        env.hasScreenAccess = [] { return true; };
        env.reduceMotion = [] { return true; };
        OnboardingView view(env, OnboardingFlow::Hooks{});
        view.setAttribute(Qt::WA_DontShowOnScreen);
        view.show();
        const auto* button = view.page()->findChild<QAbstractButton*>(name);
        if (!button)
            return {};
        return button->mapTo(&view, button->rect().center());
    }

    // A click at `point` of the window.
    static void clickIn(const QString& window, QPoint point)
    {
        xdotool({"mousemove", "--window", window, "--sync", QString::number(point.x()), QString::number(point.y())});
        QThread::msleep(150);
        xdotool({"click", "1"});
    }

    // Return on the first-run window, given the keyboard first.
    void pressReturnOn(const QString& window)
    {
        xdotool({"windowfocus", "--sync", window});
        QThread::msleep(200);
        xdotool({"key", "Return"});
    }

    QTemporaryDir config;
    QProcess morvex;
    QByteArray output;
    std::unique_ptr<DesktopProgram> privateServer;
    std::unique_ptr<DesktopProgram> windowManager;
    std::optional<QByteArray> savedDisplay;
};

const QString welcome = QStringLiteral("Welcome to Morvex");

TEST_F(FirstRunX11Test, AFreshProfileWalksThroughTheFirstRunOnceAndOnlyOnce)
{
    startMorvex();
    QStringList shown;
    ASSERT_TRUE(waitFor([&] { return !(shown = windows(welcome)).isEmpty(); }, 30000))
        << "no first-run window: " << output.toStdString();
    // Screen access is there on X11, so the flow opens on the try-it step and, at its first
    // check, puts Morvex among the programs started at login.
    EXPECT_TRUE(waitFor([&] { return QFileInfo::exists(config.filePath(QStringLiteral("autostart/morvex.desktop"))); }, 10000));

    // The area chord and a drag: the capture finishes and the flow moves on to the placement step.
    dragArea(morvex.processId(), QPoint(200, 150), QPoint(320, 240));
    ASSERT_TRUE(waitFor([&] { return stored(QStringLiteral("onboardingStep"), 2); }, 20000))
        << "the capture did not move the flow on: " << output.toStdString();
    EXPECT_FALSE(stored(QStringLiteral("hasCompletedOnboarding"), true));

    // A corner and a duration picked on their steps are the settings at once. Continue,
    // Continue, Finish: Return presses the footer's primary button.
    ASSERT_TRUE(waitFor([&] { return !(shown = windows(welcome)).isEmpty(); }, 5000));
    const QPoint corner = buttonInWindow(OnboardingStep::placement, QStringLiteral("zone.topLeft"));
    ASSERT_FALSE(corner.isNull());
    QThread::msleep(500); // the page fades in
    clickIn(shown.front(), corner);
    EXPECT_TRUE(waitFor([&] { return stored(QStringLiteral("previewPosition"), QStringLiteral("topLeft")); }, 10000))
        << output.toStdString();
    pressReturnOn(shown.front());
    ASSERT_TRUE(waitFor([&] { return stored(QStringLiteral("onboardingStep"), 3); }, 10000)) << output.toStdString();
    const QPoint keepAll = buttonInWindow(OnboardingStep::autoClose, QStringLiteral("segment.Forever"));
    ASSERT_FALSE(keepAll.isNull());
    QThread::msleep(500);
    clickIn(shown.front(), keepAll);
    EXPECT_TRUE(waitFor([&] { return stored(QStringLiteral("previewDurationSeconds"), -1); }, 10000)) << output.toStdString();
    pressReturnOn(shown.front());
    ASSERT_TRUE(waitFor([&] { return stored(QStringLiteral("onboardingStep"), 4); }, 10000)) << output.toStdString();
    pressReturnOn(shown.front());
    ASSERT_TRUE(waitFor([&] { return stored(QStringLiteral("hasCompletedOnboarding"), true); }, 10000)) << output.toStdString();
    EXPECT_TRUE(stored(QStringLiteral("onboardingStep"), 0));
    EXPECT_TRUE(waitFor([&] { return windows(welcome).isEmpty(); }, 5000)) << "Finish closes the window: " << describe(windows(welcome)).toStdString();

    // The next start opens the home window, and no first-run window.
    stopMorvex();
    startMorvex();
    ASSERT_TRUE(waitFor([&] { return !windows(QStringLiteral("Morvex Settings")).isEmpty(); }, 30000)) << output.toStdString();
    EXPECT_TRUE(windows(welcome).isEmpty()) << describe(windows(welcome)).toStdString();
}

// The frame's close button, as the window manager passes it on: a close that marks the first
// run complete (a close by code does not).
TEST_F(FirstRunX11Test, ClosingTheWindowThroughTheWindowManagerCompletesTheFirstRun)
{
    usePrivateDisplayWithWindowManager();
    if (IsSkipped() || HasFatalFailure())
        return;
    startMorvex();
    QStringList shown;
    ASSERT_TRUE(waitFor([&] { return !(shown = windows(welcome)).isEmpty(); }, 30000)) << output.toStdString();

    xdotool({"windowactivate", "--sync", shown.front()});
    QThread::msleep(300);
    xdotool({"key", "alt+F4"}); // the window manager's Close
    EXPECT_TRUE(waitFor([&] { return windows(welcome).isEmpty(); }, 10000));
    EXPECT_TRUE(waitFor([&] { return stored(QStringLiteral("hasCompletedOnboarding"), true); }, 10000)) << output.toStdString();
}

// Quit & Reopen's new instance is started while the old one still runs: it waits for the old
// one to end instead of handing itself over to it, then serves.
TEST_F(FirstRunX11Test, ARelaunchedInstanceWaitsForTheOldOneAndThenServes)
{
    TestSupport::writeFile(config.filePath(QStringLiteral("morvex/defaults.json")), R"({"hasCompletedOnboarding": true})");
    startMorvex();
    QProcess successor;
    successor.setProcessEnvironment(TestSupport::morvexEnvironment(config.path()));
    successor.setProcessChannelMode(QProcess::MergedChannels);
    successor.start(TestSupport::morvexExecutable(), {Relauncher::argumentFor(morvex.processId())});
    ASSERT_TRUE(successor.waitForStarted(10000));
    EXPECT_FALSE(successor.waitForFinished(1500)) << "it handed itself over: " << successor.readAll().toStdString();
    EXPECT_FALSE(TestSupport::catchesSigterm(successor.processId())) << "it must not start while the old one runs";

    stopMorvex();
    EXPECT_TRUE(TestSupport::waitUntil(
        [&] {
            successor.readAll();
            return successor.state() != QProcess::Running || TestSupport::catchesSigterm(successor.processId());
        },
        60000));
    ASSERT_EQ(successor.state(), QProcess::Running) << successor.readAll().toStdString();
    ::kill(pid_t(successor.processId()), SIGTERM);
    EXPECT_TRUE(successor.waitForFinished(30000));
    EXPECT_EQ(successor.exitCode(), 0);
}

} // namespace
