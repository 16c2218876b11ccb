// The permission window over a fake that denies screen access: its steps, its checks both
// ways, what it asks and opens, and the relaunch's outcome.

#include "OnboardingFakes.h"

#include "DesignSystem/Theme.h"
#include "Onboarding/GlowingGlyph.h"
#include "Onboarding/PermissionRequestView.h"
#include "Onboarding/PermissionWindowController.h"
#include "common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>


namespace {

// Drives a real permission window through its controller, with the fixture's fake environment
// standing in for the desktop. A test sets the environment and the access flag, calls show(), and
// then moves the view on with a tick, a click or a key press. Effects come back through state
// shared with the fixture: pokes counts the requests for access, opened lists the pages opened,
// relaunching records true when a relaunch begins and false when it is called off, and
// terminations counts quits. The view belongs to the current window, so it must be fetched again
// after a close.
class PermissionWindowTest : public OnboardingTest {
protected:
    void SetUp() override
    {
        // The base set-up goes first, so the denial below holds whatever value that leaves in
        // access.
        OnboardingTest::SetUp();
        access = false;
    }
    void TearDown() override
    {
        if (controller.window())
            controller.window()->close();
        // Closing only schedules the window's deletion, and no event loop runs between tests.
        // Delivering it here destroys the window while the controller and the environment still
        // exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Built before any test body runs, so what a test later puts into env has to be picked up when
    // it is used, not when the controller is constructed.
    PermissionWindowController controller{env};
};

TEST_F(PermissionWindowTest, OneWindowAtATimeWithOneClaim)
{
    controller.show();
    // A QPointer becomes null when the widget is destroyed, which lets the test tell a closed
    // window from a deleted one.
    QPointer<QWidget> window = controller.window();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Allow Screen Capture"));
    EXPECT_EQ(window->size(), QSize(420, 380));
    // Equal minimum and maximum sizes mean the user cannot resize the window.
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    controller.show();
    EXPECT_EQ(controller.window(), window.data());
    EXPECT_EQ(dockClaims, 1);

    window->close();
    // The claim and the controller's pointer are given up during close() itself, before the widget
    // is deleted.
    EXPECT_EQ(dockClaims, 0);
    EXPECT_EQ(controller.window(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());

    // Access changes while no window exists, so no poll can have noticed it.
    access = true;
    controller.show();
    ASSERT_TRUE(controller.view());
    EXPECT_TRUE(controller.view()->isGranted()) << "a new window reads access afresh";
}

TEST_F(PermissionWindowTest, TheStepFollowsAccessBothWays)
{
    struct Look {
        const char* symbol;
        QColor color;
        QStringList texts;
    };
    // Two texts only: with no settings page set there is neither a button label nor a hint. The
    // granted look has a third, its button's label.
    const Look ask{"rectangle.dashed.badge.record", Theme::Colors::accent().dark(),
                   {QStringLiteral("Allow Screen Capture"), QStringLiteral("Morvex needs this to take screenshots and work properly.")}};
    const Look granted{"checkmark.circle.fill", Theme::Colors::success().dark(),
                       {QStringLiteral("Permission granted"), QStringLiteral("Reopen Morvex once to start taking screenshots."),
                        QStringLiteral("Quit & Reopen Morvex")}};
    const auto expectLook = [](const PermissionRequestView& view, const Look& look) {
        EXPECT_EQ(view.statusSymbol().symbol(), QLatin1String(look.symbol));
        EXPECT_EQ(view.statusSymbol().color(), look.color);
        EXPECT_EQ(view.texts(), look.texts);
    };

    controller.show();
    PermissionRequestView& view = *controller.view();
    EXPECT_TRUE(view.isPolling());
    expectLook(view, ask);
    EXPECT_EQ(view.actionButton(), nullptr) << "nothing to open on this desktop";
    // Calling tick() directly runs a check without waiting for the timer. With access unchanged,
    // the look must stay as it was.
    view.tick();
    expectLook(view, ask);

    access = true;
    view.tick();
    expectLook(view, granted);
    ASSERT_TRUE(view.actionButton());
    EXPECT_EQ(view.actionButton()->text(), QStringLiteral("Quit & Reopen Morvex"));

    // Granted is not a final state: access withdrawn while the window is open brings the request
    // back.
    access = false;
    view.tick();
    expectLook(view, ask);
}

TEST_F(PermissionWindowTest, ItAsksOnEveryAppearanceAndOpensTheDesktopPageWhereThereIsOne)
{
    env.screenAccessSettings = QUrl(QStringLiteral("settings://privacy/screen"));
    controller.show();
    EXPECT_EQ(pokes, 1);
    PermissionRequestView& view = *controller.view();
    ASSERT_TRUE(view.actionButton());
    EXPECT_EQ(view.texts(), (QStringList{QStringLiteral("Allow Screen Capture"),
                                         QStringLiteral("Morvex needs this to take screenshots and work properly."),
                                         QStringLiteral("Open Desktop Settings"), QStringLiteral("then switch <b>Morvex</b> on in the list")}));
    // The click asks once more before the page is opened, so pokes goes from 1 to 2, while opened
    // gains its single entry here and none from the appearance.
    QTest::mouseClick(view.actionButton(), Qt::LeftButton);
    EXPECT_EQ(pokes, 2);
    EXPECT_EQ(opened, QList<QUrl>{*env.screenAccessSettings});

    // Hiding and showing the same widget, without going through the controller, counts as a new
    // appearance.
    controller.window()->hide();
    controller.window()->show();
    EXPECT_EQ(pokes, 3);
}

// Where access can never be had, on a display whose pixels cannot be read, the window says so
// plainly and asks for nothing, even where the desktop has a page to open.
TEST_F(PermissionWindowTest, WhereAccessCanNeverBeHadItSaysWhyAndAsksForNothing)
{
    const QString why = QStringLiteral("Screen grabs need a 24- or 32-bit display.");
    // A page is set on purpose, to show that the problem takes precedence over it and no button is
    // offered.
    env.screenAccessSettings = QUrl(QStringLiteral("settings://privacy/screen"));
    env.screenAccessProblem = [&] { return std::optional<QString>(why); };
    controller.show();
    PermissionRequestView& view = *controller.view();
    EXPECT_EQ(view.texts(), (QStringList{QStringLiteral("No Screenshots on This Display"), why}));
    EXPECT_EQ(view.actionButton(), nullptr);
}

TEST_F(PermissionWindowTest, WhileHiddenItDoesNotCheck)
{
    controller.show();
    controller.window()->hide();
    // Unlike closing, hiding keeps the view, so it can still be questioned here.
    EXPECT_FALSE(controller.view()->isPolling());
}

// Relaunching with a program that cannot run leaves Morvex running, says why, and calls the
// relaunch's quit off so that a later Quit is an ordinary one.
TEST_F(PermissionWindowTest, AFailedRelaunchIsShownAndCalledOff)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString notExecutable = folder.filePath(QStringLiteral("morvex"));
    TestSupport::writeFile(notExecutable, "not a program");
    struct Case {
        const char* name;
        Relauncher::Target target;
    };
    // The first two fail to start at all. The last starts and exits with status 0, so even a clean
    // exit counts as a failure when it comes during the check.
    const Case cases[] = {
        {"missing program", {folder.filePath(QStringLiteral("gone")), {}}},
        {"not executable", {notExecutable, {}}},
        {"ends at once", {QStringLiteral("/bin/true"), {}}},
    };
    // The button relaunches only in the granted step, so access must be there before the window is
    // shown.
    access = true;
    controller.show();
    PermissionRequestView& view = *controller.view();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        relaunching.clear();
        // The window stays open across the cases, so the target has to be read at each click.
        env.relaunchTarget = [&c] { return c.target; };
        QTest::mouseClick(view.actionButton(), Qt::LeftButton);
        EXPECT_FALSE(view.actionButton()->isEnabled()) << "no second start while one is checked";
        // The click must also clear the previous case's message. If it stayed, this wait would end
        // at once and relaunching would still be {true}.
        ASSERT_TRUE(TestSupport::waitUntil([&] { return !view.relaunchFailure().isEmpty(); }, 5000));
        EXPECT_EQ(relaunching, (QList<bool>{true, false}));
        EXPECT_EQ(terminations, 0);
        EXPECT_TRUE(view.actionButton()->isEnabled()) << "the button can be pressed again";
        EXPECT_TRUE(view.texts().constLast().startsWith(QStringLiteral("Morvex could not start again"))) << view.texts().join('|').toStdString();
    }
}

TEST_F(PermissionWindowTest, ASuccessfulRelaunchQuits)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString program = folder.filePath(QStringLiteral("morvex"));
    // QFile::copy carries the permissions over, so the copy can be executed.
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), program));
    // It outlives the check and then ends by itself.
    env.relaunchTarget = [&] { return Relauncher::Target{program, {QStringLiteral("2")}}; };
    access = true;
    controller.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(controller.window()));
    // The key goes to the window and not to the button, so this also shows that Return triggers
    // the relaunch.
    QTest::keyClick(controller.window(), Qt::Key_Return);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return terminations == 1; }, 5000)) << controller.view()->relaunchFailure().toStdString();
    // No false follows the true: a relaunch that succeeds is not called off.
    EXPECT_EQ(relaunching, QList<bool>{true});
    EXPECT_TRUE(controller.view()->relaunchFailure().isEmpty());
}

// The window may be closed at once after the click: the start is still seen through to its
// end, quitting when the new Morvex runs and calling the quit off when it does not.
TEST_F(PermissionWindowTest, ClosingTheWindowRightAfterTheClickStillEndsTheRelaunch)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString program = folder.filePath(QStringLiteral("morvex"));
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), program));
    const struct {
        const char* name;
        Relauncher::Target target;
        int terminations;
        QList<bool> relaunching;
    } cases[] = {
        {"it runs", {program, {QStringLiteral("2")}}, 1, {true}},
        {"it ends at once", {QStringLiteral("/bin/true"), {}}, 0, {true, false}},
    };
    access = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        terminations = 0;
        relaunching.clear();
        env.relaunchTarget = [&c] { return c.target; };
        controller.show();
        QTest::mouseClick(controller.view()->actionButton(), Qt::LeftButton);
        QPointer<QWidget> window = controller.window();
        window->close();
        // Destroys the window while the start is still being checked, so the outcome cannot depend
        // on the view living on.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(window.isNull());
        // Both values are needed to know the end was reached. When the program runs, relaunching
        // is {true} from the click and only terminations changes later. When it ends at once,
        // terminations is 0 from the start and only the added false marks the end.
        EXPECT_TRUE(TestSupport::waitUntil([&] { return relaunching == c.relaunching && terminations == c.terminations; }, 5000))
            << "relaunching " << relaunching.size() << ", terminations " << terminations;
    }
}

} // namespace
