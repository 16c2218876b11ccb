// The settings window of the built morvex program on the X server, driven with xdotool under
// a window manager: the window a second start brings forward, and its controls doing what
// they say.

#include "DesktopProgram.h"
#include "MorvexProgram.h"
#include "OtherXClient.h"

#include "App/AppHomeWindow.h"
#include "Models/KeyCombo.h"
#include "Platform/DefaultsStore.h"
#include "Platform/Services.h"
#include "Settings/PreferenceKeys.h"
#include "Settings/Preferences.h"
#include "Settings/Pages/SettingsView.h"
#include "common/TestSupport.h"

#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFont>
#include <QFontMetrics>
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

// The event loop keeps running meanwhile, so the tool can read what this process offers (its
// clipboard) without the two waiting on each other.
ToolRun run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    ToolRun result;
    if (!TestSupport::waitUntil([&] { return process.state() == QProcess::NotRunning; }, 10000)) {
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
        ASSERT_TRUE(windowManager->owns("WM_S0")) << "openbox did not take the screen over";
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
        ASSERT_TRUE(settles(window));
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

    // Once the window stands still: the window manager animates it back from the taskbar.
    bool settles(const QString& id) const
    {
        QPoint last = origin(id);
        QElapsedTimer still;
        still.start();
        return TestSupport::waitUntil(
            [&] {
                const QPoint now = origin(id);
                if (now != last) {
                    last = now;
                    still.restart();
                }
                return still.elapsed() > 400;
            },
            10000);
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
    // window laid out here, unseen, gives its place inside the window. `within` names a
    // widget the control is looked for in.
    QPoint controlOnScreen(SettingsTab tab, const QString& objectName, const QString& within = {})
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
        QWidget* scope = within.isEmpty() ? &twin : twin.findChild<QWidget*>(within);
        auto* control = scope ? scope->findChild<QWidget*>(objectName) : nullptr;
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

    // The stored value of a key in the running program's settings file.
    QJsonValue stored(const QString& key) const
    {
        return QJsonDocument::fromJson(TestSupport::readFile(config.filePath(QStringLiteral("morvex/defaults.json")))).object().value(key);
    }

    static QByteArray clipboardTargets()
    {
        return run(QStringLiteral("xclip"), {"-selection", "clipboard", "-t", "TARGETS", "-o"}).output.toUtf8();
    }

    // A drag from `from` to `to`, slow enough for the overlay to follow.
    static void drag(QPoint from, QPoint to)
    {
        xdotool({"mousemove", QString::number(from.x()), QString::number(from.y())});
        QThread::msleep(300);
        X11Tools::dragFrom(from, to);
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
    // A search can miss while other windows come and go under it: the window is looked for again.
    QString found;
    EXPECT_TRUE(TestSupport::waitUntil([&] { return (found = settingsWindow()) == window; }, 10000))
        << "the same window, not a second one: " << found.toStdString();
    ASSERT_TRUE(settles(window));

    const QString entry = config.filePath(QStringLiteral("autostart/morvex.desktop"));
    ASSERT_FALSE(QFile::exists(entry));
    const QPoint loginSwitch = controlOnScreen(SettingsTab::general, QStringLiteral("launchAtLogin"));
    click(loginSwitch);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return QFile::exists(entry); }, 10000)) << "no autostart entry";
    EXPECT_TRUE(TestSupport::readFile(entry).contains("--autostart"));
    click(loginSwitch);
    EXPECT_TRUE(TestSupport::waitUntil([&] { return !QFile::exists(entry); }, 10000)) << "the entry stayed";
}

TEST_F(SettingsWindowX11Test, AShortcutRecordedByPressingItStartsAnAreaSelectionAndTheOldOneNoLonger)
{
    if (QStandardPaths::findExecutable(QStringLiteral("xclip")).isEmpty())
        GTEST_SKIP() << "xclip is not installed (scripts/packages.txt lists it)";
    startMorvex();
    click(controlOnScreen(SettingsTab::general, QStringLiteral("sidebarItem.shortcuts")));
    QThread::msleep(500);
    click(controlOnScreen(SettingsTab::shortcuts, QStringLiteral("shortcutCapsule"), QStringLiteral("shortcut.area")));
    QThread::msleep(500);
    xdotool({"key", "ctrl+alt+g"});
    const qint64 recorded = 5 + (qint64(KeyCombo::command | KeyCombo::option) << 16); // the G key with Ctrl+Alt
    ASSERT_TRUE(TestSupport::waitUntil([&] { return stored(QStringLiteral("hotkeyArea")).toInteger() == recorded; }, 10000))
        << "the chord was not recorded: " << stored(QStringLiteral("hotkeyArea")).toInteger();
    // The keys are registered again: the old chord is free for others. (The new one is not
    // tried: a grab of ours could take it from under the program.)
    OtherXClient other(qgetenv("DISPLAY"));
    ASSERT_TRUE(other.isConnected());
    const auto four = other.keycodeOf('4');
    ASSERT_TRUE(four);
    constexpr std::uint16_t ctrlShift = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT;
    EXPECT_TRUE(TestSupport::waitUntil(
        [&] {
            const bool granted = other.grabKey(*four, ctrlShift);
            if (granted)
                other.ungrabKey(*four, ctrlShift);
            return granted;
        },
        30000))
        << "the old chord is still held";

    // Something else on the clipboard, to see whether a capture replaced it.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return clipboardTargets().contains("UTF8_STRING"); }, 5000));
    // Below the sidebar's rows: nothing there to click when no overlay comes up.
    const QPoint sidebar = origin(window) + QPoint(60, 300);
    const QPoint from = sidebar, to = sidebar + QPoint(120, 80);

    xdotool({"key", "ctrl+shift+4"});
    QThread::msleep(1500);
    drag(from, to);
    TestSupport::waitUntil([] { return false; }, 2000);
    EXPECT_FALSE(clipboardTargets().contains("image/")) << "the old chord still captures";

    xdotool({"key", "ctrl+alt+g"});
    X11Tools::pointAt(morvex.processId(), from.x(), from.y());
    X11Tools::dragFrom(from, to);
    EXPECT_TRUE(TestSupport::waitUntil([&] { return clipboardTargets().contains("image/"); }, 20000))
        << "the new chord started no area selection";
}

TEST_F(SettingsWindowX11Test, TheClearHistoryQuestionBelongsToTheWindowAndCtrlWClosesIt)
{
    if (QStandardPaths::findExecutable(QStringLiteral("xprop")).isEmpty())
        GTEST_SKIP() << "xprop is not installed (scripts/packages.txt lists it)";
    startMorvex();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return xdotool({"getactivewindow"}) == window; }, 10000)) << "the window is not active";

    // A capture, so that there is a history to clear.
    const QDir history(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Morvex/History"));
    const auto thumbnails = [&] { return history.entryList({QStringLiteral("*_thumb.jpg")}, QDir::Files).size(); };
    const qsizetype before = thumbnails();
    xdotool({"key", "ctrl+shift+3"});
    ASSERT_TRUE(TestSupport::waitUntil([&] { return thumbnails() > before; }, 30000)) << "no capture reached the history";

    click(controlOnScreen(SettingsTab::general, QStringLiteral("sidebarItem.history")));
    QThread::msleep(500);
    click(controlOnScreen(SettingsTab::history, QStringLiteral("clearHistory")));
    const QString title = QStringLiteral("Clear all capture history?");
    QString question;
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] {
            question = xdotool({"search", "--all", "--onlyvisible", "--pid", QString::number(morvex.processId()), "--name",
                                QRegularExpression::escape(title)})
                           .section(QLatin1Char('\n'), 0, 0);
            return !question.isEmpty();
        },
        20000))
        << "no question came up";
    ASSERT_TRUE(settles(question));

    // Transient for the settings window, and no entry of its own in a taskbar.
    const QString transientFor = run(QStringLiteral("xprop"), {"-id", question, "WM_TRANSIENT_FOR"}).output;
    const QRegularExpressionMatch owner = QRegularExpression(QStringLiteral("window id # (0x[0-9a-fA-F]+)")).match(transientFor);
    ASSERT_TRUE(owner.hasMatch()) << transientFor.toStdString();
    EXPECT_EQ(owner.captured(1).toULongLong(nullptr, 16), window.toULongLong()) << transientFor.toStdString();
    const QString states = run(QStringLiteral("xprop"), {"-id", question, "_NET_WM_STATE"}).output;
    EXPECT_TRUE(states.contains(QLatin1String("_NET_WM_STATE_SKIP_TASKBAR"))) << states.toStdString();
    // Wide enough for the title in bold beside the window manager's buttons.
    const QString info = run(QStringLiteral("xwininfo"), {"-id", question}).output;
    const int width = QRegularExpression(QStringLiteral("Width:\\s+(\\d+)")).match(info).captured(1).toInt();
    QFont bold = QGuiApplication::font();
    bold.setBold(true);
    EXPECT_GE(width, QFontMetrics(bold).horizontalAdvance(title) + 120) << info.toStdString();

    // Esc answers the question and leaves the window; Ctrl+W then closes the window.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return xdotool({"getactivewindow"}) == question; }, 10000))
        << "the question is not active: " << xdotool({"getactivewindow"}).toStdString();
    const qsizetype kept = thumbnails();
    xdotool({"key", "Escape"});
    EXPECT_TRUE(TestSupport::waitUntil([&] { return !isViewable(question); }, 10000)) << "the question stayed";
    EXPECT_TRUE(isViewable(window)) << "Esc on the question closed the settings window too";
    EXPECT_EQ(thumbnails(), kept) << "Esc cleared the history: " << morvex.readAll().toStdString();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return xdotool({"getactivewindow"}) == window; }, 10000));
    xdotool({"key", "ctrl+w"});
    EXPECT_TRUE(TestSupport::waitUntil([&] { return !isViewable(window); }, 10000)) << "Ctrl+W left the settings window open";
}

} // namespace
