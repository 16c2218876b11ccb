// The first-run window's life: one window at a time, the close rules and what a close lets go.

#include "OnboardingFakes.h"

#include "Onboarding/MenuBarStepPage.h"
#include "Onboarding/OnboardingController.h"
#include "Onboarding/OnboardingFooter.h"
#include "Onboarding/OnboardingView.h"
#include "Onboarding/OnboardingWindow.h"
#include "Platform/NotificationCenter.h"
#include "Settings/PreferenceKeys.h"
#include "common/TestSupport.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QWindow>

namespace {

using Step = OnboardingStep;

// The frame's close button, as the window manager reports it: a close event the window system
// delivers (a close by code goes through QWidget::close or QWindow::close instead).
void closeButton(QWidget& window)
{
    QCloseEvent event;
    // The event goes to the QWindow, not to the widget. That handle exists once the widget has a
    // native window, so a caller must have shown the window first.
    QCoreApplication::sendEvent(window.windowHandle(), &event);
}

class OnboardingControllerTest : public OnboardingTest {
protected:
    // A failed assertion can leave a test with its window still open, so it is closed here before
    // the fixture goes.
    void TearDown() override
    {
        if (controller.window())
            controller.window()->close();
        // Deferred deletes wait for an event loop that a test does not run by itself; sending them
        // by hand makes the window go now.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    static bool completed() { return store().boolValue(PreferenceKeys::hasCompletedOnboarding); }

    OnboardingController controller{env};
};

TEST_F(OnboardingControllerTest, ShowBuildsOneWindowAndBringsItBackWhenAskedAgain)
{
    controller.show();
    OnboardingWindow* window = controller.window();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Welcome to Morvex"));
    EXPECT_EQ(window->size(), QSize(1080, 640));
    EXPECT_EQ(window->minimumSize(), window->maximumSize()) << "not resizable";
    EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    // The count follows the claims still held: 1 while the window is open and back to 0 after a
    // close.
    EXPECT_EQ(dockClaims, 1);

    // Minimised first, so the second show has something to undo and can be seen to reuse the same
    // window.
    window->showMinimized();
    controller.show();
    EXPECT_EQ(controller.window(), window) << "no second window";
    EXPECT_EQ(dockClaims, 1) << "no second claim";
    EXPECT_FALSE(window->isMinimized());
}

TEST_F(OnboardingControllerTest, CloseRules)
{
    struct Case {
        const char* name;
        std::function<void(OnboardingWindow&)> close;
        bool completes;
        // Finish puts the stored step back to 0, while the other two ways leave the 2 set before
        // the window opened.
        qint64 storedStep;
    };
    const Case cases[] = {
        {"the close button", closeButton, true, 2},
        {"Finish", [](OnboardingWindow& w) {
             // Moves to the last step first, since there the footer's primary button finishes the
             // first run.
             w.view().flow().go(Step::menuBar);
             QTest::mouseClick(&w.view().footer().primaryButton(), Qt::LeftButton);
         },
         true, 0},
        {"a close by code", [](OnboardingWindow& w) { w.close(); }, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One controller serves all the cases, so each starts from the same stored state and with
        // the earlier holds forgotten.
        store().remove(PreferenceKeys::hasCompletedOnboarding);
        store().set(PreferenceKeys::onboardingStep, 2);
        quickAccess.holds.clear();
        controller.show();
        // A QPointer turns null when the window is deleted, which the last check of the loop
        // relies on; a plain pointer would be left dangling.
        QPointer<OnboardingWindow> window = controller.window();
        ASSERT_TRUE(window);
        // The close button case needs the native window, and the Finish case clicks on a real
        // button.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        EXPECT_TRUE(quickAccess.held()) << "held on the placement step";

        c.close(*window);
        EXPECT_EQ(completed(), c.completes);
        EXPECT_EQ(store().integer(PreferenceKeys::onboardingStep), c.storedStep);
        // The controller lets go of the window at the close itself, before the deferred deletion
        // is carried out below.
        EXPECT_EQ(controller.window(), nullptr);
        EXPECT_FALSE(quickAccess.held()) << "released whatever closed it";
        EXPECT_EQ(dockClaims, 0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(window.isNull()) << "the window is not kept";
    }
}

TEST_F(OnboardingControllerTest, TheCloseButtonKeepsTheStepReached)
{
    store().set(PreferenceKeys::onboardingStep, 3);
    controller.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(controller.window()));
    closeButton(*controller.window());
    EXPECT_TRUE(completed());
    // The run now counts as completed, yet the step is not put back to 0 as it is after Finish.
    EXPECT_EQ(store().integer(PreferenceKeys::onboardingStep), 3);
}

TEST_F(OnboardingControllerTest, AShowAfterACloseBuildsAFreshWindowAtTheRestoredStep)
{
    controller.show();
    QPointer<OnboardingWindow> first = controller.window();
    // The step reached here is stored, and a close by code leaves it alone, so the second window
    // can take it up.
    first->view().flow().skip();
    first->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());

    controller.show();
    ASSERT_TRUE(controller.window());
    EXPECT_EQ(controller.window()->view().flow().step(), Step::placement);
    // A claim the first window had failed to give back would make this 2.
    EXPECT_EQ(dockClaims, 1);
}

TEST_F(OnboardingControllerTest, AFinishedTestCaptureBringsTheWindowBackALittleLater)
{
    store().set(PreferenceKeys::onboardingStep, 1);
    controller.show();
    OnboardingWindow* window = controller.window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    window->showMinimized();
    // The flow moves on before post returns, while the window comes forward after a delay. The
    // checks that follow tell the two apart: the new step at once, the window still minimised.
    Platform::NotificationCenter::shared().post(Platform::Notifications::captureFinished, QVariant());
    EXPECT_EQ(window->view().flow().step(), Step::placement);
    EXPECT_TRUE(window->isMinimized()) << "not at once";
    EXPECT_TRUE(TestSupport::waitUntil([&] { return !window->isMinimized() && window->isVisible(); }, 3000));
}

TEST_F(OnboardingControllerTest, TheDelayedBringForwardFindsNoWindowAfterAClose)
{
    store().set(PreferenceKeys::onboardingStep, 1);
    controller.show();
    Platform::NotificationCenter::shared().post(Platform::Notifications::captureFinished, QVariant());
    // Closes while the delayed bring-forward is still pending, so it has to cope with the window
    // being gone.
    controller.window()->close();
    // The condition is never true, so this just keeps waiting until the delay and 200 ms more have
    // passed; its result says nothing and is dropped.
    TestSupport::waitUntil([] { return false; }, OnboardingController::bringForwardDelayMs + 200);
    EXPECT_EQ(controller.window(), nullptr) << "nothing was brought back or built";
    EXPECT_EQ(dockClaims, 0);
}

TEST_F(OnboardingControllerTest, ReturnPressesTheStepsDefaultButton)
{
    store().set(PreferenceKeys::onboardingStep, 2);
    controller.show();
    OnboardingWindow* window = controller.window();
    // Waits for an active window and not merely an exposed one, as Qt matches keyboard shortcuts
    // against the active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QTest::keyClick(window, Qt::Key_Return);
    EXPECT_EQ(window->view().flow().step(), Step::autoClose);
    // Enter on the keypad is a key of its own in Qt, so it is tried separately, on the following
    // step.
    QTest::keyClick(window, Qt::Key_Enter);
    EXPECT_EQ(window->view().flow().step(), Step::menuBar);
}

TEST_F(OnboardingControllerTest, OpenSettingsOnTheTourLeavesTheFirstRunWhereItIs)
{
    store().set(PreferenceKeys::onboardingStep, 4);
    controller.show();
    OnboardingWindow* window = controller.window();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    // The cast gives null if step 4 shows some other page, and the assertion stops the test before
    // the link is used.
    auto* page = qobject_cast<MenuBarStepPage*>(window->view().page());
    ASSERT_TRUE(page);
    QTest::mouseClick(&page->settingsLink(), Qt::LeftButton);
    QTest::keyClick(window, Qt::Key_Comma, Qt::ControlModifier); // the chord the page names
    // One for the link and one for the chord, so neither way is dead and neither opens the
    // settings twice.
    EXPECT_EQ(settingsShown, 2);
    EXPECT_EQ(controller.window(), window);
    EXPECT_EQ(window->view().flow().step(), Step::menuBar);
    EXPECT_FALSE(completed());
    // Pressed after the settings were asked for twice, to show that the window still answers and
    // the first run can be completed.
    QTest::keyClick(window, Qt::Key_Return);
    EXPECT_TRUE(completed()) << "the footer still finishes";
}

} // namespace
