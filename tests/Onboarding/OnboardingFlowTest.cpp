// The first-run flow's model: where it opens, what each step's footer offers and does, the
// access checks, the moves a finished capture makes, and the countdown hold.

#include "OnboardingFakes.h"

#include "Onboarding/OnboardingFlow.h"
#include "Platform/Fake/FakeLoginItemService.h"
#include "Platform/NotificationCenter.h"
#include "Settings/PreferenceKeys.h"

#include <QSignalSpy>

namespace {

using Step = OnboardingStep;

// Counts the two hooks a flow calls back. The counters belong to the fixture, not to a flow, so
// they add up over each flow a test makes unless the test resets them.
class OnboardingFlowTest : public OnboardingTest {
protected:
    std::unique_ptr<OnboardingFlow> makeFlow()
    {
        OnboardingFlow::Hooks hooks;
        hooks.finish = [this] { ++finishes; };
        hooks.bringWindowForwardSoon = [this] { ++bringForwards; };
        return std::make_unique<OnboardingFlow>(env, std::move(hooks));
    }
    // Writes the step before the flow exists, because a flow reads it while being built. This
    // works for the steps after permission and needs `access` to be true: without access the flow
    // opens on permission, and with access a stored 0 opens on try-it.
    std::unique_ptr<OnboardingFlow> flowAt(Step step)
    {
        store().set(PreferenceKeys::onboardingStep, rawValue(step));
        auto flow = makeFlow();
        EXPECT_EQ(flow->step(), step);
        return flow;
    }
    // Keeps a missing value apart from a stored 0, which a plain integer read would blur.
    static std::optional<qint64> storedStep()
    {
        const auto stored = store().storedObject(PreferenceKeys::onboardingStep);
        return stored ? std::optional<qint64>(stored->toLongLong()) : std::nullopt;
    }
    Platform::Fake::FakeLoginItemService& loginItem() { return Platform::services().get<Platform::Fake::FakeLoginItemService>(); }

    int finishes = 0;
    int bringForwards = 0;
};

TEST_F(OnboardingFlowTest, OpensOnTheStoredStepClampedOnlyWithAccess)
{
    struct Case {
        std::optional<qint64> stored;
        Step withAccess;
    };
    // With access the stored number is held to the range 1 to 4: -3 and 0 give try-it (1), and 7
    // gives the menu bar step (4). Without access each row opens on permission instead, whatever
    // is stored.
    const Case cases[] = {
        {std::nullopt, Step::tryIt}, {-3, Step::tryIt}, {0, Step::tryIt},      {1, Step::tryIt},
        {2, Step::placement},        {3, Step::autoClose}, {4, Step::menuBar}, {7, Step::menuBar},
    };
    for (const Case& c : cases) {
        for (const bool granted : {true, false}) {
            SCOPED_TRACE(testing::Message() << (c.stored ? QString::number(*c.stored).toStdString() : "missing")
                                            << (granted ? " with access" : " without access"));
            if (c.stored)
                store().set(PreferenceKeys::onboardingStep, *c.stored);
            else
                store().remove(PreferenceKeys::onboardingStep);
            access = granted;
            const auto flow = makeFlow();
            EXPECT_EQ(flow->step(), granted ? c.withAccess : Step::permission);
            EXPECT_EQ(flow->hasPermission(), granted);
            EXPECT_EQ(storedStep(), c.stored) << "opening at a restored step stores nothing";
        }
    }
}

TEST_F(OnboardingFlowTest, FooterButtonsOfEachStep)
{
    using Footer = OnboardingFlow::Footer;
    struct Case {
        Step step;
        Footer footer;
    };
    // The permission step compares equal to a default footer, so it offers no buttons there. The
    // comparison takes in the title too, which makes a changed label fail here.
    const Case cases[] = {
        {Step::permission, Footer{}},
        {Step::tryIt, Footer{true, true, false, QStringLiteral("Take a Screenshot")}},
        {Step::placement, Footer{true, false, true, QStringLiteral("Continue")}},
        {Step::autoClose, Footer{true, false, false, QStringLiteral("Continue")}},
        {Step::menuBar, Footer{true, false, false, QStringLiteral("Finish")}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OnboardingFlow::footer(c.step), c.footer) << rawValue(c.step);
}

TEST_F(OnboardingFlowTest, FooterActionsMoveAndStoreTheStep)
{
    struct Case {
        const char* name;
        Step from;
        void (OnboardingFlow::*action)();
        Step to;
        int captures;
    };
    // The moves are pointers to the flow's member functions, so one loop can drive them all. Two
    // rows end where they began, as asking for a capture doesn't itself move the flow; the
    // finished capture does that.
    const Case cases[] = {
        {"Take a Screenshot captures and stays", Step::tryIt, &OnboardingFlow::primaryAction, Step::tryIt, 1},
        {"Skip", Step::tryIt, &OnboardingFlow::skip, Step::placement, 0},
        {"Test Again captures and stays", Step::placement, &OnboardingFlow::testAgain, Step::placement, 1},
        {"Continue on placement", Step::placement, &OnboardingFlow::primaryAction, Step::autoClose, 0},
        {"Continue on duration", Step::autoClose, &OnboardingFlow::primaryAction, Step::menuBar, 0},
        {"Back on try-it", Step::tryIt, &OnboardingFlow::back, Step::permission, 0},
        {"Back on placement", Step::placement, &OnboardingFlow::back, Step::tryIt, 0},
        {"Back on duration", Step::autoClose, &OnboardingFlow::back, Step::placement, 0},
        {"Back on the tour", Step::menuBar, &OnboardingFlow::back, Step::autoClose, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fake lives as long as the test, so requests from the row before would otherwise be
        // counted again.
        captures.requested.clear();
        const auto flow = flowAt(c.from);
        QSignalSpy changes(flow.get(), &OnboardingFlow::stepChanged);
        ((*flow).*c.action)();
        EXPECT_EQ(flow->step(), c.to);
        // Going back from try-it stores 0 even though access is granted. The clamp applies when a
        // flow opens, not when it moves.
        EXPECT_EQ(storedStep(), rawValue(c.to));
        EXPECT_EQ(changes.size(), c.from == c.to ? 0 : 1);
        EXPECT_EQ(captures.requested.size(), c.captures);
        // Together with the size check above, this shows that the requests were for an area and
        // for no other mode.
        EXPECT_EQ(captures.requested.count(CaptureMode::area), c.captures);
    }
}

TEST_F(OnboardingFlowTest, FinishStoresTheFirstStepAndLeavesTheStepAlone)
{
    const auto flow = flowAt(Step::menuBar);
    // The spy is made after the flow has opened and before the action, so it counts only what
    // finishing emits.
    QSignalSpy changes(flow.get(), &OnboardingFlow::stepChanged);
    flow->primaryAction();
    EXPECT_EQ(finishes, 1);
    EXPECT_EQ(storedStep(), 0) << "0, not 4: the next first run starts over";
    EXPECT_EQ(flow->step(), Step::menuBar);
    EXPECT_TRUE(changes.isEmpty());
}

TEST_F(OnboardingFlowTest, StepChangesAnimateUnlessReduceMotion)
{
    for (const bool reduce : {false, true}) {
        reduceMotion = reduce;
        const auto flow = flowAt(Step::placement);
        QSignalSpy changes(flow.get(), &OnboardingFlow::stepChanged);
        flow->primaryAction();
        ASSERT_EQ(changes.size(), 1);
        // The second argument of the signal says whether to animate, the opposite of the reduce
        // motion setting: false gives true.
        EXPECT_EQ(changes.front().at(1).toBool(), !reduce);
    }
}

TEST_F(OnboardingFlowTest, TheFirstTickWithAccessSetsUpLoginAndKeysOnceAndLeavesThePermissionStep)
{
    access = false;
    const auto flow = makeFlow();
    QSignalSpy permission(flow.get(), &OnboardingFlow::permissionChanged);
    // Ticks are called by hand, so the test needs no timer and knows how many checks have run.
    flow->permissionTick();
    EXPECT_EQ(flow->step(), Step::permission) << "without access it stays";
    EXPECT_EQ(reregistrations, 0);
    EXPECT_FALSE(LaunchAtLogin::isEnabled());

    access = true;
    flow->permissionTick();
    EXPECT_TRUE(flow->hasPermission());
    EXPECT_EQ(permission.size(), 1);
    EXPECT_EQ(flow->step(), Step::tryIt);
    EXPECT_TRUE(LaunchAtLogin::isEnabled());
    EXPECT_EQ(reregistrations, 1);

    // Back shows the permission step again; the next tick moves on, setting nothing up again.
    flow->back();
    EXPECT_EQ(flow->step(), Step::permission);
    flow->permissionTick();
    EXPECT_EQ(flow->step(), Step::tryIt);
    EXPECT_EQ(reregistrations, 1);
    // Three ticks have run by now, two of them with access, yet the login item was changed once:
    // the set-up belongs to the first tick with access, not to each arrival at try-it.
    EXPECT_EQ(loginItem().changes, 1);

    // Access withdrawn is seen too.
    access = false;
    flow->permissionTick();
    EXPECT_FALSE(flow->hasPermission());
    // Losing access updates the flag but doesn't send the user back to the permission step.
    EXPECT_EQ(flow->step(), Step::tryIt);
}

TEST_F(OnboardingFlowTest, AccessGrantedBeforeTheWindowStillSetsUpOnTheFirstTick)
{
    // Access is there before the flow is built, so no change from denied to granted is ever seen.
    // The set-up must hang on the first tick that finds access, not on such a change.
    const auto flow = flowAt(Step::autoClose);
    flow->permissionTick();
    EXPECT_EQ(reregistrations, 1);
    EXPECT_TRUE(LaunchAtLogin::isEnabled());
    // A tick moves the flow on only from the permission step; a later step restored from the store
    // stays.
    EXPECT_EQ(flow->step(), Step::autoClose);
    flow->permissionTick();
    EXPECT_EQ(reregistrations, 1);
}

// A user who turned the login item off keeps it off, however often the first run comes back.
TEST_F(OnboardingFlowTest, AUsersOwnOffIsNeverTurnedOn)
{
    LaunchAtLogin::set(true);
    // Turning it on and then off leaves a choice of the user's on record, which the flow's own
    // enabling must respect. It also accounts for the two changes checked at the end.
    LaunchAtLogin::set(false);
    for (int window = 0; window < 2; ++window) {
        const auto flow = makeFlow();
        flow->permissionTick();
        EXPECT_FALSE(LaunchAtLogin::isEnabled()) << "window " << window;
        // Each flow registers the keys once on its first tick, and the counter runs on across
        // flows: 1 after the first window, 2 after the second.
        EXPECT_EQ(reregistrations, window + 1) << "the hot keys are still registered afresh";
    }
    EXPECT_EQ(loginItem().changes, 2);
}

TEST_F(OnboardingFlowTest, TheChecksRunWhileTheViewIsShown)
{
    const auto flow = makeFlow();
    EXPECT_FALSE(flow->isChecking());
    flow->appeared();
    EXPECT_TRUE(flow->isChecking());
    flow->disappeared();
    EXPECT_FALSE(flow->isChecking());
}

TEST_F(OnboardingFlowTest, AFinishedCaptureMovesOnFromTryItAndBringsTheWindowBack)
{
    struct Case {
        Step step;
        Step after;
        int bringForwards;
    };
    // Only try-it moves on. The window comes forward on the three steps between permission and the
    // tour, while on those two a finished capture does nothing.
    const Case cases[] = {
        {Step::permission, Step::permission, 0}, {Step::tryIt, Step::placement, 1}, {Step::placement, Step::placement, 1},
        {Step::autoClose, Step::autoClose, 1},   {Step::menuBar, Step::menuBar, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(rawValue(c.step));
        bringForwards = 0;
        // With access granted, a stored 0 would open on try-it, so the permission row needs access
        // withheld.
        access = c.step != Step::permission;
        store().set(PreferenceKeys::onboardingStep, rawValue(c.step));
        // The flow dies at the end of each round, so a single flow is alive to hear the
        // notification and the counter reflects that one alone.
        const auto flow = makeFlow();
        ASSERT_EQ(flow->step(), c.step);
        // Whatever the object: the flow only needs to know one finished.
        Platform::NotificationCenter::shared().post(Platform::Notifications::captureFinished, QVariant());
        EXPECT_EQ(flow->step(), c.after);
        EXPECT_EQ(bringForwards, c.bringForwards);
    }
}

TEST_F(OnboardingFlowTest, HoldsTheCountdownsOnTryItAndPlacementOnly)
{
    const auto flow = flowAt(Step::tryIt);
    // The hold starts when the view appears, so the flow must be told of that before the first
    // check.
    flow->appeared();
    EXPECT_TRUE(quickAccess.held());
    flow->skip();
    EXPECT_TRUE(quickAccess.held()) << "placement";
    flow->back();
    EXPECT_TRUE(quickAccess.held()) << "back to try-it keeps it";
    flow->skip();
    flow->primaryAction();
    EXPECT_FALSE(quickAccess.held()) << "the duration step lets the countdowns run";
    flow->back();
    EXPECT_TRUE(quickAccess.held());
    // The flow is on placement here, where the hold is in force, so it is the disappearance and
    // not a step change that releases it.
    flow->disappeared();
    EXPECT_FALSE(quickAccess.held()) << "released when the view goes away";

    const auto other = flowAt(Step::menuBar);
    other->appeared();
    EXPECT_FALSE(quickAccess.held());
}

TEST_F(OnboardingFlowTest, ThePermissionPageAsksForAccessOncePerWindow)
{
    access = false;
    const auto flow = makeFlow();
    flow->permissionPageAppeared();
    // The request goes out once for each flow: the flow remembers that it asked, and a new window
    // starts afresh.
    EXPECT_EQ(pokes, 1);
    EXPECT_TRUE(flow->didRequestPermission());
    flow->permissionPageAppeared();
    EXPECT_EQ(pokes, 1) << "a later appearance asks no more";

    access = true;
    const auto granted = makeFlow();
    granted->permissionPageAppeared();
    EXPECT_EQ(pokes, 1) << "nothing to ask with access already there";
    EXPECT_FALSE(granted->didRequestPermission());
}

TEST_F(OnboardingFlowTest, ThePageButtonAsksAgainAndOpensTheDesktopPage)
{
    access = false;
    // Set before the flow is built, so that it is in the environment the flow is given.
    env.screenAccessSettings = QUrl(QStringLiteral("settings://privacy/screen"));
    const auto flow = makeFlow();
    flow->openScreenAccessSettings();
    flow->openScreenAccessSettings();
    EXPECT_EQ(pokes, 2);
    // Each press opens the page again, so two presses leave the same address in the list twice.
    EXPECT_EQ(opened, QList<QUrl>(2, *env.screenAccessSettings));
    EXPECT_FALSE(flow->didRequestPermission()) << "the button leaves the automatic request alone";
}

} // namespace
