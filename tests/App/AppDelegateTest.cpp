/*
 * Runs AppDelegate against a Recorder instead of the real system. The recorder hands out
 * AppDelegate::Steps whose callbacks write their names into a log and give back the answers a test
 * has set; the test then calls the delegate and compares the log. The callbacks point at the
 * recorder, so it is reset in place and outlives the delegates. A delegate is given the
 * DefaultsStore found in the services, so a test that wants a fresh store installs it before
 * making the delegate.
 */
#include "App/AppDelegate.h"
#include "Editor/Window/EditorWindow.h"

#include "Platform/DefaultsStore.h"
#include "Platform/Services.h"
#include "Settings/PreferenceKeys.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace {

// Every step writes its name into one log; the answers of the asking steps are set per test.
struct Recorder {
    QStringList log;
    bool launchedAtLogin = false;
    bool screenAccess = true;
    bool installingUpdate = false;
    // The build comes first, the version second: "42" is what gets stored as the last run build,
    // "2.4" is what the notice names.
    AppDelegate::BuildInfo build{QStringLiteral("42"), QStringLiteral("2.4")};
    // Not owned. A pointer has to be taken out before the delegate asks again once its widget is
    // gone.
    QList<QWidget*> windows;
    QList<QList<QUrl>> opened;
    std::vector<std::function<void()>> idleWork; // what waits for Morvex to be idle

    void runIdleWork()
    {
        // The list is taken out before it runs, so work that queues more work adds to a fresh list
        // instead of the one being walked; the addition waits for the next call.
        for (const auto& work : std::exchange(idleWork, {}))
            work();
    }

    AppDelegate::Steps steps()
    {
        AppDelegate::Steps s;
        const auto step = [this](const char* name) { return [this, name] { log << QString::fromLatin1(name); }; };
        s.registerDefaults = step("registerDefaults");
        s.ensureDefaultSaveDirectory = step("ensureDefaultSaveDirectory");
        s.enterTrayOnlyState = step("enterTrayOnlyState");
        s.wasLaunchedAtLogin = [this] {
            log << QStringLiteral("wasLaunchedAtLogin");
            return launchedAtLogin;
        };
        s.createCaptureCoordinator = step("createCaptureCoordinator");
        s.createHistoryStore = step("createHistoryStore");
        s.startUpdates = step("startUpdates");
        s.watchTerminationSignal = step("watchTerminationSignal");
        s.registerHotkeys = step("registerHotkeys");
        s.startMaintainingSystemChords = step("startMaintainingSystemChords");
        s.prewarmTextRecognition = step("prewarmTextRecognition");
        s.prewarmQRDetection = step("prewarmQRDetection");
        s.prewarmCaptureEffects = step("prewarmCaptureEffects");
        s.prewarmToasts = step("prewarmToasts");
        s.prewarmSelectionOverlay = step("prewarmSelectionOverlay");
        // Holds the work without logging or running it, so a test decides when the application
        // becomes idle.
        s.whenIdle = [this](std::function<void()> work) { idleWork.push_back(std::move(work)); };
        s.readBuild = [this] {
            log << QStringLiteral("readBuild");
            return build;
        };
        s.hasScreenAccess = [this] {
            log << QStringLiteral("hasScreenAccess");
            return screenAccess;
        };
        s.showOnboarding = step("showOnboarding");
        s.showPermissionWindow = step("showPermissionWindow");
        s.showHome = step("showHome");
        s.presentUpdatedNotice = [this](const QString& version) { log << QStringLiteral("presentUpdatedNotice:") + version; };
        s.openFiles = [this](const QList<QUrl>& files) {
            log << QStringLiteral("openFiles");
            opened << files;
        };
        // Answers without a log entry, as does windows below, so the quit tests can expect a log
        // of exitApplication alone or nothing.
        s.isInstallingUpdate = [this] { return installingUpdate; };
        s.exitApplication = step("exitApplication");
        s.giveBackSystemChords = step("giveBackSystemChords");
        s.windows = [this] { return windows; };
        return s;
    }
};

class AppDelegateTest : public testing::Test {
protected:
    Platform::DefaultsStore& defaults() { return Platform::services().get<Platform::DefaultsStore>(); }

    // With testRunner set, start-up skips the system-wide steps, the build check and the first
    // window.
    std::unique_ptr<AppDelegate> makeDelegate(bool testRunner = false)
    {
        return std::make_unique<AppDelegate>(recorder.steps(), defaults(), testRunner);
    }

    // The log of the first window alone: what follows the system-wide steps, without the build read.
    QStringList firstWindowCalls() const
    {
        // A log ending in startMaintainingSystemChords, readBuild, hasScreenAccess, showHome
        // becomes hasScreenAccess, showHome. If the marker is missing, indexOf gives -1 and the
        // tail starts at 0, so the whole log is kept. The first marker counts, so the log has to
        // be cleared between two starts.
        QStringList tail = recorder.log.mid(recorder.log.indexOf(QStringLiteral("startMaintainingSystemChords")) + 1);
        tail.removeAll(QStringLiteral("readBuild"));
        return tail;
    }

    Recorder recorder;
};

const QUrl png = QUrl::fromLocalFile(QStringLiteral("/tmp/a.png"));

TEST_F(AppDelegateTest, StartsUpInOrderWarmsUpWhenIdleAndTheTestRunnerSkipsTheSystemWideSteps)
{
    const QStringList common{QStringLiteral("registerDefaults"), QStringLiteral("ensureDefaultSaveDirectory"),
                             QStringLiteral("enterTrayOnlyState"), QStringLiteral("wasLaunchedAtLogin"),
                             QStringLiteral("createCaptureCoordinator"), QStringLiteral("createHistoryStore")};
    const QStringList systemWide{QStringLiteral("startUpdates"), QStringLiteral("watchTerminationSignal"),
                                 QStringLiteral("registerHotkeys"), QStringLiteral("startMaintainingSystemChords")};
    const QStringList prewarms{QStringLiteral("prewarmTextRecognition"), QStringLiteral("prewarmQRDetection"),
                               QStringLiteral("prewarmCaptureEffects"), QStringLiteral("prewarmToasts"),
                               QStringLiteral("prewarmSelectionOverlay")};
    const QStringList firstWindow{QStringLiteral("readBuild"), QStringLiteral("hasScreenAccess"), QStringLiteral("showHome")};

    for (const bool testRunner : {false, true}) {
        SCOPED_TRACE(testRunner ? "test runner" : "ordinary start");
        // A new store per round: the ordinary start stores lastRunBuild, which would otherwise
        // still be there in the test runner's round and spoil the isStored check.
        Platform::services().install(std::make_shared<Platform::DefaultsStore>());
        recorder = Recorder{};
        defaults().set(PreferenceKeys::hasCompletedOnboarding, true);
        auto delegate = makeDelegate(testRunner);
        // Sent before start-up is done: the files are kept and come last in the log, after the
        // first window.
        delegate->openURLs({png});
        EXPECT_TRUE(recorder.log.isEmpty()) << "files wait for start-up";

        delegate->applicationDidFinishLaunching();
        // The ordinary start logs 6 common, 4 system-wide and 3 first-window steps before
        // openFiles, the test runner just the 6 common ones. No previous build is stored, so the
        // ordinary start shows the home window without a notice.
        const QStringList expected = testRunner ? common + QStringList{QStringLiteral("openFiles")}
                                                : common + systemWide + firstWindow + QStringList{QStringLiteral("openFiles")};
        EXPECT_EQ(recorder.log, expected);
        EXPECT_TRUE(delegate->didFinishLaunching());
        ASSERT_EQ(recorder.idleWork.size(), 1u) << "the warm-ups wait for Morvex to be idle";
        recorder.runIdleWork();
        EXPECT_EQ(recorder.log, expected + prewarms);
        EXPECT_EQ(defaults().isStored(PreferenceKeys::lastRunBuild), !testRunner);
        EXPECT_EQ(defaults().integer(AppDelegate::toolTipDelayKey), AppDelegate::toolTipDelayMs);
    }
}

TEST_F(AppDelegateTest, AStoredSaveFolderSkipsCreatingTheDefaultOne)
{
    defaults().set(PreferenceKeys::saveLocationBookmark, QByteArray("/somewhere"));
    makeDelegate(true)->applicationDidFinishLaunching();
    EXPECT_FALSE(recorder.log.contains(QStringLiteral("ensureDefaultSaveDirectory")));
}

// Missing onboarding wins over the rest, even over a login start or a changed build. A login start
// does not ask for screen access and shows at most the notice of a changed build. Otherwise
// missing access puts the permission window in place of both the home window and the notice.
TEST_F(AppDelegateTest, FirstWindowTable)
{
    const QString changed = QStringLiteral("presentUpdatedNotice:2.4");
    const struct {
        const char* name;
        bool onboarded;
        bool atLogin;
        bool access;
        // No value means nothing is written to the store, as on a new install; this does not count
        // as an update.
        std::optional<QString> previousBuild;
        QStringList expected;
    } cases[] = {
        {"first run", false, false, true, QStringLiteral("41"), {QStringLiteral("showOnboarding")}},
        {"first run at login", false, true, true, QStringLiteral("41"), {QStringLiteral("showOnboarding")}},
        {"ordinary start", true, false, true, QStringLiteral("42"), {QStringLiteral("hasScreenAccess"), QStringLiteral("showHome")}},
        {"ordinary start after an update", true, false, true, QStringLiteral("41"), {QStringLiteral("hasScreenAccess"), changed}},
        {"first start of an install", true, false, true, std::nullopt, {QStringLiteral("hasScreenAccess"), QStringLiteral("showHome")}},
        {"no screen access", true, false, false, QStringLiteral("41"),
         {QStringLiteral("hasScreenAccess"), QStringLiteral("showPermissionWindow")}},
        {"at login, same build", true, true, false, QStringLiteral("42"), {}},
        {"at login after an update", true, true, false, QStringLiteral("41"), {changed}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Platform::services().install(std::make_shared<Platform::DefaultsStore>());
        recorder = Recorder{};
        recorder.launchedAtLogin = c.atLogin;
        recorder.screenAccess = c.access;
        defaults().set(PreferenceKeys::hasCompletedOnboarding, c.onboarded);
        if (c.previousBuild)
            defaults().set(PreferenceKeys::lastRunBuild, *c.previousBuild);

        makeDelegate()->applicationDidFinishLaunching();
        EXPECT_EQ(firstWindowCalls(), c.expected);
        // The build is stored in each case, whether or not a notice was shown, so the next start
        // compares equal.
        EXPECT_EQ(defaults().string(PreferenceKeys::lastRunBuild), QStringLiteral("42"));
    }
}

// Each start uses a new delegate, and the first one already stores build 42, so the later ones see
// no change of build. The waiting notice therefore has to be carried from one start to the next
// outside the delegate.
TEST_F(AppDelegateTest, ANoticeHeldBackByThePermissionWindowComesWithTheNextHomeWindow)
{
    defaults().set(PreferenceKeys::hasCompletedOnboarding, true);
    defaults().set(PreferenceKeys::lastRunBuild, QStringLiteral("41"));
    recorder.screenAccess = false;
    makeDelegate()->applicationDidFinishLaunching();
    EXPECT_EQ(firstWindowCalls(), (QStringList{QStringLiteral("hasScreenAccess"), QStringLiteral("showPermissionWindow")}));

    // A login start shows no home window: the notice keeps waiting.
    for (const bool atLogin : {true, false}) {
        // firstWindowCalls() looks for the first marker, so without this it would begin at the
        // steps of the earlier start.
        recorder.log.clear();
        recorder.launchedAtLogin = atLogin;
        recorder.screenAccess = true;
        makeDelegate()->applicationDidFinishLaunching();
        if (atLogin)
            EXPECT_EQ(firstWindowCalls(), QStringList{});
        else
            EXPECT_EQ(firstWindowCalls(), (QStringList{QStringLiteral("hasScreenAccess"), QStringLiteral("presentUpdatedNotice:2.4")}));
    }
    recorder.log.clear();
    makeDelegate()->applicationDidFinishLaunching();
    EXPECT_EQ(firstWindowCalls(), (QStringList{QStringLiteral("hasScreenAccess"), QStringLiteral("showHome")})) << "shown once";
}

// An empty build leaves the stored 41 alone and shows nothing. The integer 41 is not compared, so
// no notice appears, but it is replaced by the text 42. "42" and "42.0" are different strings, so
// the notice appears although the numbers are equal.
TEST_F(AppDelegateTest, BuildCheckWritesOnlyNonEmptyBuildsAndComparesOnlyStrings)
{
    defaults().set(PreferenceKeys::hasCompletedOnboarding, true);
    const struct {
        const char* name;
        QString build;
        QVariant previous;
        bool noticed;
        QVariant storedAfter;
    } cases[] = {
        {"empty build", QString(), QStringLiteral("41"), false, QStringLiteral("41")},
        {"previous build not a string", QStringLiteral("42"), 41, false, QStringLiteral("42")},
        {"same build", QStringLiteral("42"), QStringLiteral("42"), false, QStringLiteral("42")},
        {"other build", QStringLiteral("42"), QStringLiteral("42.0"), true, QStringLiteral("42")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        recorder.log.clear();
        recorder.build.build = c.build;
        defaults().set(PreferenceKeys::lastRunBuild, c.previous);
        makeDelegate()->applicationDidFinishLaunching();
        EXPECT_EQ(recorder.log.contains(QStringLiteral("presentUpdatedNotice:2.4")), c.noticed);
        EXPECT_EQ(defaults().object(PreferenceKeys::lastRunBuild), c.storedAfter);
    }
}

TEST_F(AppDelegateTest, FilesWaitForStartUpAndOnlyFileURLsCount)
{
    auto delegate = makeDelegate(true);
    const QUrl jpeg = QUrl::fromLocalFile(QStringLiteral("/tmp/b.jpg"));
    delegate->openURLs({QUrl(QStringLiteral("https://example.com/x.png"))});
    // The mailto URL is dropped and the rest keep their order. Whatever was collected before
    // start-up goes out as a single openFiles call.
    delegate->openURLs({png, QUrl(QStringLiteral("mailto:a@b.c")), jpeg});
    EXPECT_EQ(delegate->pendingFileOpens(), (QList<QUrl>{png, jpeg}));
    delegate->applicationDidFinishLaunching();
    EXPECT_EQ(recorder.opened, (QList<QList<QUrl>>{{png, jpeg}}));
    EXPECT_TRUE(delegate->pendingFileOpens().isEmpty());

    delegate->openURLs({jpeg});
    delegate->openURLs({QUrl(QStringLiteral("https://example.com"))});
    EXPECT_EQ(recorder.opened, (QList<QList<QUrl>>{{png, jpeg}, {jpeg}})) << "opened at once, nothing for no files";
}

// Real top-level widgets, as the window rules see them.
class WindowsFixture : public AppDelegateTest {
protected:
    // Makes a top-level widget, hidden at first, and lists it for the delegate. The default flags
    // give an ordinary window; Qt::Tool makes it a panel.
    QWidget& add(Qt::WindowFlags flags = Qt::Window)
    {
        owned.push_back(std::make_unique<QWidget>(nullptr, flags));
        QWidget& w = *owned.back();
        w.resize(200, 100);
        recorder.windows << &w;
        return w;
    }
    // Unique pointers keep each widget at its address when the vector grows, so references from
    // add() stay valid. Clear recorder.windows along with it, since that list points at the same
    // widgets.
    std::vector<std::unique_ptr<QWidget>> owned;
};

// The result is true when a first window was opened or a visible one brought forward, and false
// when minimised windows were restored.
TEST_F(WindowsFixture, ReopenBringsForwardDeMinimisesOrOpensTheFirstWindow)
{
    defaults().set(PreferenceKeys::hasCompletedOnboarding, true);
    auto delegate = makeDelegate(true);

    // Panels never count.
    QWidget& panel = add(Qt::Tool | Qt::FramelessWindowHint);
    panel.show();
    EXPECT_TRUE(delegate->applicationShouldHandleReopen());
    EXPECT_EQ(recorder.log, QStringList{QStringLiteral("showHome")});

    defaults().set(PreferenceKeys::hasCompletedOnboarding, false);
    recorder.log.clear();
    EXPECT_TRUE(delegate->applicationShouldHandleReopen());
    EXPECT_EQ(recorder.log, QStringList{QStringLiteral("showOnboarding")});

    QWidget& first = add();
    QWidget& second = add();
    first.showMinimized();
    second.showMinimized();
    recorder.log.clear();
    EXPECT_FALSE(delegate->applicationShouldHandleReopen());
    EXPECT_FALSE(first.isMinimized());
    EXPECT_FALSE(second.isMinimized());
    EXPECT_TRUE(recorder.log.isEmpty());

    // The first window was restored above and is visible, so the second may stay minimised.
    second.showMinimized();
    EXPECT_TRUE(delegate->applicationShouldHandleReopen()) << "a visible window is brought forward";
    EXPECT_TRUE(second.isMinimized()) << "the others stay as they are";
    EXPECT_TRUE(recorder.log.isEmpty());
}

// A quit from another process is refused and closes the ordinary windows instead, unless an update
// is being installed or the application relaunches. Requests from the tray, a signal or a log-out
// go through at once.
TEST_F(WindowsFixture, QuitDecisionTable)
{
    const struct {
        const char* name;
        AppDelegate::QuitRequest request;
        bool installing;
        bool relaunching;
        AppDelegate::TerminateReply reply;
    } cases[] = {
        {"tray or signal", AppDelegate::QuitRequest::internal, false, false, AppDelegate::TerminateReply::now},
        {"log-out", AppDelegate::QuitRequest::logOut, false, false, AppDelegate::TerminateReply::now},
        {"another process", AppDelegate::QuitRequest::externalQuit, false, false, AppDelegate::TerminateReply::cancel},
        {"another process while installing", AppDelegate::QuitRequest::externalQuit, true, false, AppDelegate::TerminateReply::now},
        {"another process while relaunching", AppDelegate::QuitRequest::externalQuit, false, true, AppDelegate::TerminateReply::now},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The old widgets go together with the pointers to them, before the delegate of this row
        // can ask for its windows.
        owned.clear();
        recorder.windows.clear();
        recorder.log.clear();
        recorder.installingUpdate = c.installing;
        QWidget& shown = add();
        QWidget& minimised = add();
        QWidget& panel = add(Qt::Tool);
        shown.show();
        minimised.showMinimized();
        panel.show();

        auto delegate = makeDelegate(true);
        delegate->setRelaunching(c.relaunching);
        delegate->requestTermination(c.request);
        const bool now = c.reply == AppDelegate::TerminateReply::now;
        EXPECT_EQ(recorder.log, now ? QStringList{QStringLiteral("exitApplication")} : QStringList{});
        // With the reply now the windows are left as they are; with cancel both are closed.
        // exitApplication only logs here, so the widgets can still be checked. A minimised widget
        // counts as visible in Qt, which makes the same check work for both.
        EXPECT_EQ(shown.isVisible(), now);
        EXPECT_EQ(minimised.isVisible(), now);
        EXPECT_TRUE(panel.isVisible()) << "panels are never closed";
    }
}

TEST_F(WindowsFixture, AnEditorWindowCountsAsTitledThoughItDrawsItsOwnTitleBar)
{
    auto delegate = makeDelegate(true);
    EditorWindow editor(new QWidget);
    recorder.windows << &editor;
    editor.showMinimized();
    EXPECT_FALSE(delegate->applicationShouldHandleReopen());
    EXPECT_FALSE(editor.isMinimized()) << "reopening brings it back";
    // Neither installing nor relaunching is set, so this request is refused and closes the window.
    delegate->requestTermination(AppDelegate::QuitRequest::externalQuit);
    EXPECT_FALSE(editor.isVisible()) << "a quit from another process closes it";
}

TEST_F(AppDelegateTest, WillTerminateGivesTheSystemChordsBack)
{
    // No start-up comes first: the chords are given back with no other step.
    makeDelegate()->applicationWillTerminate();
    EXPECT_EQ(recorder.log, QStringList{QStringLiteral("giveBackSystemChords")});
}

} // namespace
