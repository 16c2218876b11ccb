/*
 * Checks tooltip timing against a scheduler that moves only when a test advances it, so exact
 * delays can be tested without real waiting. One fixture feeds widget ids straight into the
 * controller, while the other sends enter and leave events to real widgets and looks at what the
 * host then holds for drawing. A tooltip passes from hover through the controller's dwell to the
 * host, and on the way out the controller's short hide gap comes before the host's own linger. The
 * last tests call the host's static placement and size functions with plain numbers.
 */
#include "common/ManualScheduler.h"

#include "Editor/Window/EditorTooltipController.h"
#include "Editor/Window/EditorTooltipHost.h"
#include "Platform/NotificationCenter.h"

#include <QApplication>
#include <QEnterEvent>
#include <QHelpEvent>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The ids stand in for controls, so no widgets are needed. The clock is declared before the
// controller because members are initialised in order and the controller takes it in its
// constructor. Each test gets a new fixture and so starts cold.
class TooltipControllerTest : public testing::Test {
protected:
    std::shared_ptr<ManualScheduler> clock = std::make_shared<ManualScheduler>();
    EditorTooltipController controller{clock};
    const QUuid a = QUuid::createUuid();
    const QUuid b = QUuid::createUuid();
    const QUuid c = QUuid::createUuid();
};

TEST_F(TooltipControllerTest, TheFirstTooltipWaitsForTheDwellThenTheBarsAreWarm)
{
    controller.barHoverChanged(true);
    controller.enter(a);
    clock->advance(0.29);
    EXPECT_EQ(controller.shownId(), std::nullopt);
    // Moving along does not restart the wait; the control under the pointer when it ends shows.
    controller.leave(a);
    controller.enter(b);
    controller.leave(b);
    controller.enter(c);
    // 0.31 s have passed since a was entered but only 0.02 s since c was, so a dwell restarted by
    // each control would still show nothing here.
    clock->advance(0.02);
    EXPECT_EQ(controller.shownId(), c);
    EXPECT_TRUE(controller.isWarm());

    // Warm: the next control shows at once, and the late leave of the last one is ignored.
    controller.enter(a);
    EXPECT_EQ(controller.shownId(), a);
    controller.leave(c);
    // 0.2 s is well past the hide gap, so a leave of c that was wrongly counted against a would
    // have hidden a by now.
    clock->advance(0.2);
    EXPECT_EQ(controller.shownId(), a);

    // Into the empty space of the bar: hidden after the short gap, still warm.
    controller.leave(a);
    clock->advance(0.07);
    EXPECT_EQ(controller.shownId(), a);
    clock->advance(0.02);
    EXPECT_EQ(controller.shownId(), std::nullopt);
    // The clock does not move between the hiding and this enter, so b can show only because the
    // bars are still warm.
    controller.enter(b);
    EXPECT_EQ(controller.shownId(), b);
}

TEST_F(TooltipControllerTest, LeavingTheTopBarCoolsDownAfterAWhile)
{
    struct Case {
        double away;
        bool showsAtOnce;
    };
    // The two times bracket the cooling delay: after 0.5 s away the bars are still warm, after 0.7
    // s they are cold.
    for (const Case& k : {Case{0.5, true}, Case{0.7, false}}) {
        // Both passes share one controller, so the warmth and the shown id left by the first must
        // be cleared before the second.
        controller.dismiss();
        controller.barHoverChanged(true);
        controller.enter(a);
        clock->advance(0.3);
        ASSERT_EQ(controller.shownId(), a);
        controller.barHoverChanged(false);
        EXPECT_EQ(controller.shownId(), std::nullopt) << "leaving the bar ends the tooltip at once";
        clock->advance(k.away);
        controller.barHoverChanged(true);
        controller.enter(b);
        EXPECT_EQ(controller.shownId() == b, k.showsAtOnce) << k.away;
        // In the cold case this completes the dwell of b; in the warm case b is already up and
        // must stay.
        clock->advance(0.3);
        EXPECT_EQ(controller.shownId(), b);
    }
}

TEST_F(TooltipControllerTest, ADismissalEndsEverythingAndTheNextTooltipWaitsAgain)
{
    controller.barHoverChanged(true);
    controller.enter(a);
    clock->advance(0.3);
    controller.dismiss();
    EXPECT_EQ(controller.shownId(), std::nullopt);
    EXPECT_EQ(controller.hoveredId(), std::nullopt);
    EXPECT_FALSE(controller.isWarm());
    EXPECT_FALSE(controller.overBar());
    // Pending work was cancelled with it: a dwell that was running shows nothing.
    controller.enter(b);
    controller.dismiss();
    // More than three times the dwell, so a timer that survived the dismissal would certainly have
    // fired.
    clock->advance(1);
    EXPECT_EQ(controller.shownId(), std::nullopt);
    // The bar hover was reset by the dismissal and is not reported again: the dwell runs from
    // entering the control alone.
    controller.enter(b);
    clock->advance(0.29);
    EXPECT_EQ(controller.shownId(), std::nullopt);
    clock->advance(0.01);
    EXPECT_EQ(controller.shownId(), b);
}

// A window with a top bar of two controls.
class TooltipHostTest : public testing::Test {
protected:
    void SetUp() override
    {
        content.resize(500, 300);
        topBar = new QWidget(&content);
        topBar->setGeometry(0, 0, 500, 40);
        first = new QWidget(topBar);
        first->setGeometry(100, 5, 30, 30);
        first->setToolTip(QStringLiteral("Arrow"));
        // The shortcut travels as a dynamic property, apart from the tooltip text. Only the first
        // control has one, which gives the tests a bubble with a chip and one without.
        first->setProperty("morvexShortcut", QStringLiteral("A"));
        second = new QWidget(topBar);
        second->setGeometry(140, 5, 30, 30);
        second->setToolTip(QStringLiteral("Text size"));
        host = new EditorTooltipHost(controller, &content);
        host->addBar(topBar);
        content.show();
    }

    void enter(QWidget* w)
    {
        // sendEvent delivers at once and an enter is not passed on to the parent, so tests enter
        // the bar and the control separately.
        QEnterEvent e(QPointF(1, 1), QPointF(1, 1), w->mapToGlobal(QPointF(1, 1)));
        QApplication::sendEvent(w, &e);
    }
    void leave(QWidget* w)
    {
        QEvent e(QEvent::Leave);
        QApplication::sendEvent(w, &e);
    }

    std::shared_ptr<ManualScheduler> clock = std::make_shared<ManualScheduler>();
    EditorTooltipController controller{clock};
    QWidget content;
    QWidget* topBar;
    QWidget* first;
    QWidget* second;
    EditorTooltipHost* host;
};

TEST_F(TooltipHostTest, HoverShowsTheBubbleWithTheShortcutAndItJumpsAndLingersBriefly)
{
    enter(topBar);
    enter(first);
    EXPECT_FALSE(host->held());
    clock->advance(0.3);
    ASSERT_TRUE(host->held());
    EXPECT_EQ(host->held()->label, "Arrow");
    EXPECT_EQ(host->held()->shortcut, QStringLiteral("A"));
    EXPECT_EQ(host->held()->rect, QRectF(100, 5, 30, 30));
    EXPECT_GT(host->bubble().width(), 0);

    const QSizeF withChip = host->bubble();
    leave(first);
    // No time passes after this enter: the bars are warm, so the host must switch to the second
    // control immediately.
    enter(second);
    ASSERT_TRUE(host->held());
    EXPECT_EQ(host->held()->label, "Text size");
    EXPECT_EQ(host->held()->shortcut, std::nullopt);
    EXPECT_NE(host->bubble(), withChip) << "a new label is measured afresh";

    // A control that moves while shown is committed again with its new place.
    second->move(150, 5);
    EXPECT_EQ(host->held()->rect, QRectF(150, 5, 30, 30));

    // Hidden, it stays 0.12 s; a tooltip back within that time replaces it without a gap.
    leave(second);
    // The first 0.08 s is the controller's hide gap, after which the host's 0.12 s linger starts.
    // Another 0.1 s leaves 0.02 s of it.
    clock->advance(0.08);
    clock->advance(0.1);
    EXPECT_TRUE(host->held());
    enter(first);
    // Ten times the 0.02 s that remained, so a removal still pending from the second control would
    // have emptied the host.
    clock->advance(0.2);
    ASSERT_TRUE(host->held());
    EXPECT_EQ(host->held()->label, "Arrow");
    leave(first);
    clock->advance(0.08 + 0.12);
    EXPECT_FALSE(host->held());
}

TEST_F(TooltipHostTest, TheNotificationAndARemovedControlEndTheTooltip)
{
    enter(topBar);
    enter(first);
    clock->advance(0.3);
    ASSERT_TRUE(host->held());
    Platform::NotificationCenter::shared().post(Platform::Notifications::editorDismissTooltips);
    EXPECT_FALSE(controller.isWarm());
    EXPECT_EQ(controller.shownId(), std::nullopt);
    // A dismissal skips the 0.08 s hide gap, so the linger alone is enough to empty the host.
    clock->advance(0.12);
    EXPECT_FALSE(host->held());

    enter(second);
    clock->advance(0.3);
    ASSERT_TRUE(host->held());
    second->deleteLater();
    // deleteLater only queues the deletion and no event loop runs here, so it is carried out by
    // hand. No leave event is sent: the removal itself has to count as one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    clock->advance(0.08);
    EXPECT_EQ(controller.hoveredId(), std::nullopt) << "a control removed under the pointer leaves";
    clock->advance(0.12);
    EXPECT_FALSE(host->held());
}

TEST_F(TooltipHostTest, SystemTooltipsOfTheEditorsControlsAreHeldBack)
{
    QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), first->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(first, &help);
    EXPECT_FALSE(QToolTip::isVisible());
    // A separate top-level widget acts as the control case: it shows that system tooltips do work
    // here, so the check above cannot pass merely because none ever appear.
    QWidget outside;
    outside.setToolTip(QStringLiteral("Elsewhere"));
    outside.show();
    QHelpEvent elsewhere(QEvent::ToolTip, QPoint(2, 2), outside.mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(&outside, &elsewhere);
    EXPECT_TRUE(QToolTip::isVisible()) << "widgets outside the editor keep theirs";
    // The system tooltip is shared by the whole application and would otherwise stay up for later
    // tests.
    QToolTip::hideText();
}

TEST(TooltipPlacement, BelowWhenThereIsRoomElseAboveAndSixPointsInsideTheEdges)
{
    const QSizeF bubble(80, 24);
    const QSizeF hostSize(500, 300);
    struct Case {
        QRectF control;
        QPointF centre;
    };
    // The half bubble is 40 by 12, the gap to the control 7 and the edge margin 6. In the second
    // case a bubble below would end at 295 + 7 + 24 = 326, past the height of 300, so it goes
    // above; its centre x of 15 is raised to 40 + 6 = 46. In the third, 490 is lowered to 454.
    // With a host 60 wide the limits cross, 46 on the left and 14 on the right, and 14 is used.
    const Case cases[] = {
        {{100, 5, 30, 30}, {115, 5 + 30 + 7 + 12}},  // below, centred
        {{2, 275, 26, 20}, {46, 275 - 7 - 12}},      // above, pushed in from the left edge
        {{480, 5, 20, 30}, {500 - 40 - 6, 54}},      // pushed in from the right edge
    };
    for (const Case& c : cases)
        EXPECT_EQ(EditorTooltipHost::placement(c.control, bubble, hostSize), c.centre) << c.control.x();
    // Too narrow for both margins: the right-hand one wins.
    EXPECT_EQ(EditorTooltipHost::placement({10, 5, 20, 20}, bubble, {60, 300}).x(), 60 - 40 - 6);
}

TEST(TooltipBubble, OnlyAShortcutWithTextGetsAChip)
{
    // A missing shortcut and an empty one must measure the same, so an empty property value leaves
    // no blank chip.
    const QSizeF plain = EditorTooltipHost::bubbleSize(QStringLiteral("Color"), std::nullopt);
    EXPECT_EQ(EditorTooltipHost::bubbleSize(QStringLiteral("Color"), QString()), plain);
    EXPECT_GT(EditorTooltipHost::bubbleSize(QStringLiteral("Color"), QStringLiteral("C")).width(), plain.width() + 6);
}

} // namespace
