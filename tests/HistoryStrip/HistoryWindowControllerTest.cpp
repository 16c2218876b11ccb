/*
 * Runs HistoryWindowController against an environment of fakes, so that pointer, desktop switches,
 * keyboard focus, peek and displays change only at a test's word. The fixture's lambdas read its
 * fields at each call, which lets a test change a field after the controller is built and have the
 * next query see it. A test opens the strip with present() or toggle(), feeds one input, then
 * checks the panel, the current display and the counters. Reduced motion is on by default; the
 * tests about animation turn it off before opening.
 */
#include "History/Strip/HistoryWindowController.h"

#include "Platform/Fake/FakeActiveDesktop.h"
#include "Platform/Fake/FakeGlobalPointer.h"
#include "Platform/NotificationCenter.h"
#include "QuickAccess/SpacePeekPresenter.h"
#include "common/TestSupport.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

using Display = HistoryWindowController::Display;

// A peek that is showing or not, at the test's word.
struct StandingPeek : SpacePeekPresenter {
    bool showing = false;
    int dismissals = 0;
    void arm(SpacePeekSource&) override {}
    void disarm(SpacePeekSource&) override {}
    void show(const SpacePeekContent&, const Platform::DisplayInfo&, SpacePeekSource&, bool) override { showing = true; }
    void swap(const SpacePeekContent&) override {}
    // Counts only a peek that was showing, so a further dismiss of one already gone does not raise
    // the number.
    void dismiss() override
    {
        if (showing)
            ++dismissals;
        showing = false;
    }
    void dismiss(SpacePeekSource&) override { dismiss(); }
    void forget(SpacePeekSource&) override {}
    bool isShowing() const override { return showing; }
    bool isSpaceDown() const override { return false; }
    const SpacePeekSource* presentingSource() const override { return nullptr; }
    bool isPeekWindow(const QWindow*) const override { return false; }
};

// The height is 252 in each case and the bottom edge is that of the visible frame. In the first
// case it lies at 30 + 730 = 760, which puts the top at 760 - 252 = 508; the width is 1280 - 2 *
// 12 = 1256.
TEST(HistoryStripFrameTest, TheStripSpansItsDisplayLessTwelveOnEachSideOnTopOfTheDock)
{
    struct Case {
        Display display;
        QRect expected;
    };
    const Case cases[] = {
        {{1, QRect(0, 0, 1280, 800), QRect(0, 30, 1280, 730)}, QRect(12, 508, 1256, 252)},
        {{2, QRect(1280, 0, 1920, 1080), QRect(1280, 0, 1920, 1080)}, QRect(1292, 828, 1896, 252)},
        // The sides come from the full frame even where a panel narrows the visible one.
        {{3, QRect(0, 0, 1000, 700), QRect(60, 0, 940, 650)}, QRect(12, 398, 976, 252)},
    };
    // The display id goes into the failure message, so that it tells which case broke.
    for (const Case& c : cases)
        EXPECT_EQ(HistoryWindowController::stripFrame(c.display), c.expected) << c.display.id;
}

class HistoryWindowControllerTest : public testing::Test {
protected:
    void SetUp() override
    {
        HistoryWindowController::Environment env;
        // Returns the field as it is at the time of the call, so clearing displays later is enough
        // to take every display away.
        env.displays = [this] { return displays; };
        env.pointer = [this] { return pointer.location(); };
        env.observePointer = [this](std::function<void()> moved) { return pointer.addObserver(std::move(moved)); };
        env.stopObservingPointer = [this](int id) { pointer.removeObserver(id); };
        env.observeDesktop = [this](std::function<void()> switched) { return desktop.addObserver(std::move(switched)); };
        env.stopObservingDesktop = [this](int id) { desktop.removeObserver(id); };
        env.followsPointer = [this] { return follows; };
        env.reduceMotion = [this] { return reduceMotion; };
        env.registerOwnWindow = [this](QWidget&) { ++registered; };
        env.makeFloatingPanel = [this](QWidget&) { ++floated; };
        env.keyboardFocus = [this] { return keyboardFocus; };
        env.peekPresenter = &peek;
        env.entries = [] { return std::vector<HistoryEntry>(); };
        env.fullImage = [](const HistoryEntry&) { return QtFuture::makeReadyFuture(QImage()); };
        controller = std::make_unique<HistoryWindowController>(env);
        Platform::NotificationCenter::shared().observe(Platform::Notifications::historyStripReset, &context,
                                                       [this](const QVariant&) { ++resets; });
    }

    // Sends the key straight to the view, whatever window has the focus. sendEvent returns after
    // delivery, so the caller can check the outcome on its next line.
    void pressKey(Qt::Key key)
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(controller->view(), &press);
    }
    // The condition never holds, so the wait runs for its full time; it serves where a test must
    // show that something did not happen.
    static void settle(int ms = 30) { TestSupport::waitUntil([] { return false; }, ms); }

    // Two displays side by side that meet at x 1280. The visible frame of the first ends at y 760,
    // that of the second fills its whole 800.
    QList<Display> displays{{1, QRect(0, 0, 1280, 800), QRect(0, 30, 1280, 730)},
                            {2, QRect(1280, 0, 1280, 800), QRect(1280, 0, 1280, 800)}};
    Platform::Fake::FakeGlobalPointer pointer;
    Platform::Fake::FakeActiveDesktop desktop;
    StandingPeek peek;
    bool follows = true;
    bool reduceMotion = true;
    int registered = 0;
    int floated = 0;
    quint32 keyboardFocus = 0;
    int resets = 0;
    QObject context;
    // Declared last and so destroyed first: its environment reaches the fakes, the peek and the
    // fields above through this and a plain pointer, and they must outlive it.
    std::unique_ptr<HistoryWindowController> controller;
};

TEST_F(HistoryWindowControllerTest, TheToggleOpensOnTheDisplayUnderThePointerAndClosesAgain)
{
    // x 1500 lies in the second display, so the panel is expected at 1280 + 12 = 1292 and 800 -
    // 252 = 548.
    pointer.moveTo(QPointF(1500, 300));
    controller->toggle();
    ASSERT_TRUE(controller->isOpen());
    EXPECT_EQ(controller->panel()->geometry(), QRect(1292, 548, 1256, 252));
    EXPECT_TRUE(controller->panel()->isVisible());
    EXPECT_EQ(resets, 1) << "every opening resets the view";
    EXPECT_EQ(registered, 1) << "captures leave it out";
    EXPECT_EQ(floated, 1) << "off the taskbar";
    controller->present(); // from the settings page while open: nothing
    EXPECT_EQ(resets, 1);
    controller->toggle();
    EXPECT_FALSE(controller->isOpen());
    EXPECT_FALSE(controller->panel()->isVisible());
    // Closing gives back both observers; one left behind would go on calling into a closed strip.
    EXPECT_EQ(pointer.observerCount(), 0);
    EXPECT_EQ(desktop.observerCount(), 0);
    controller->toggle();
    EXPECT_EQ(registered, 1) << "the panel is made once";
}

TEST_F(HistoryWindowControllerTest, WithoutAPointerTheMainDisplayServesAndWithoutDisplaysNothingOpens)
{
    controller->present();
    EXPECT_EQ(controller->currentDisplay(), 1u);
    // Closed first, because present() on an open strip changes nothing and the last check would
    // then see the old opening.
    controller->dismiss(false);
    displays.clear();
    controller->present();
    EXPECT_FALSE(controller->isOpen());
}

TEST_F(HistoryWindowControllerTest, AKeyboardGrabLeavesTheStripOpenButTheFocusMovingAwayClosesIt)
{
    controller->present();
    // The window handle exists only once the panel has a native window, hence the check after
    // present().
    QWindow* panel = controller->panel()->windowHandle();
    ASSERT_TRUE(panel);
    // The signal is emitted by hand, so no real focus is needed. This first one tells the
    // controller that the strip has the focus before it is taken away.
    emit qApp->focusWindowChanged(panel);

    // The Space of a peek held down: Qt loses the focus, the server still gives it to the strip.
    keyboardFocus = quint32(panel->winId());
    emit qApp->focusWindowChanged(nullptr);
    EXPECT_TRUE(controller->isOpen()) << "the peek's key grab closed the strip";
    emit qApp->focusWindowChanged(panel); // let go: back

    // A click elsewhere: the server has the focus on another window.
    keyboardFocus = 0x4200001;
    // The same signal as in the first half. Only the window id that keyboardFocus reports differs,
    // and that alone decides between staying open and closing.
    emit qApp->focusWindowChanged(nullptr);
    EXPECT_FALSE(controller->isOpen());
}

TEST_F(HistoryWindowControllerTest, EscClosesAnOpenPeekFirstThenTheStrip)
{
    controller->present();
    // Set directly instead of through show(), so no entry or source is needed. The first Esc must
    // be used up by the peek, and only the second reaches the strip.
    peek.showing = true;
    pressKey(Qt::Key_Escape);
    EXPECT_EQ(peek.dismissals, 1);
    EXPECT_TRUE(controller->isOpen());
    pressKey(Qt::Key_Escape);
    EXPECT_FALSE(controller->isOpen());
}

// The strip's own questions ("Clear all capture history?") are modal: Esc there answers the
// question and leaves the strip open behind it.
TEST_F(HistoryWindowControllerTest, EscInAQuestionOverTheStripBelongsToTheQuestion)
{
    controller->present();
    QMessageBox question(QMessageBox::Warning, QStringLiteral("Clear all capture history?"),
                         QStringLiteral("Clear all capture history?"), QMessageBox::NoButton, controller->panel());
    question.setWindowModality(Qt::ApplicationModal);
    question.addButton(QStringLiteral("Clear History"), QMessageBox::AcceptRole);
    QAbstractButton* cancel = question.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    question.setEscapeButton(cancel);
    question.show();
    ASSERT_TRUE(TestSupport::waitUntil([] { return QApplication::activeModalWidget() != nullptr; }));

    // Built here because pressKey() sends to the strip's view, while this key must go to the
    // question.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&question, &press);
    EXPECT_TRUE(TestSupport::waitUntil([&] { return !question.isVisible(); }));
    EXPECT_EQ(question.clickedButton(), cancel);
    EXPECT_TRUE(controller->isOpen());
}

TEST_F(HistoryWindowControllerTest, ArrowKeysInTheStripPageItsRow)
{
    std::vector<QVariant> pages;
    Platform::NotificationCenter::shared().observe(Platform::Notifications::historyStripPage, &context,
                                                   [&](const QVariant& info) { pages.push_back(info); });
    controller->present();
    // Left asks for the page before, -1, and Right for the one after, 1; the notification's map
    // carries it as "direction".
    pressKey(Qt::Key_Left);
    pressKey(Qt::Key_Right);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].toMap().value("direction"), QVariant(-1));
    EXPECT_EQ(pages[1].toMap().value("direction"), QVariant(1));

    QWidget elsewhere;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
    QCoreApplication::sendEvent(&elsewhere, &press);
    EXPECT_EQ(pages.size(), 2u) << "another window's arrows pass through";
}

TEST_F(HistoryWindowControllerTest, ADesktopSwitchClosesTheStripAtOnce)
{
    // With motion allowed, an animated close would leave the panel visible for a while, so finding
    // it hidden right after the switch shows that no animation ran.
    reduceMotion = false;
    controller->present();
    desktop.switchDesktop();
    EXPECT_FALSE(controller->isOpen());
    EXPECT_FALSE(controller->panel()->isVisible()) << "not animated";
}

TEST_F(HistoryWindowControllerTest, OpeningDuringTheClosingAnimationKeepsThePanel)
{
    reduceMotion = false;
    controller->present();
    // Lets the opening animation end first, so that what follows meets only the closing one.
    settle(350);
    controller->dismiss(true);
    EXPECT_TRUE(controller->panel()->isVisible()) << "sinking";
    controller->present();
    // Long enough for a closing animation that was not cancelled to end and hide the panel after
    // all. The view must also be back at its resting place, not partly sunk.
    settle(400);
    EXPECT_TRUE(controller->isOpen());
    EXPECT_TRUE(controller->panel()->isVisible());
    EXPECT_EQ(controller->view()->pos(), QPoint(0, 0));
}

TEST_F(HistoryWindowControllerTest, TheStripFollowsThePointerOnlyAfterItRestsOnAnotherDisplay)
{
    pointer.moveTo(QPointF(100, 100));
    controller->present();
    pointer.moveTo(QPointF(1400, 100));
    settle(60);
    pointer.moveTo(QPointF(200, 100)); // back before the dwell ended
    // Waits on after the return, so that a dwell timer left running would fire and move the strip.
    settle(200);
    EXPECT_EQ(controller->currentDisplay(), 1u);

    pointer.moveTo(QPointF(1400, 100));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return controller->currentDisplay() == 2u; }, 1000));
    EXPECT_EQ(controller->panel()->geometry(), QRect(1292, 548, 1256, 252));

    // Turned off while the strip is open, so the setting has to be asked during following and not
    // just at opening.
    follows = false;
    pointer.moveTo(QPointF(100, 100));
    settle(250);
    EXPECT_EQ(controller->currentDisplay(), 2u) << "with following off the strip stays";
}

} // namespace
