#include "common/ManualScheduler.h"

#include "Editor/Window/EditorTooltipController.h"
#include "Editor/Window/FloatingTooltip.h"
#include "Platform/Fake/FakeWindowRoles.h"
#include "common/TestSupport.h"

#include <QGuiApplication>
#include <QHelpEvent>
#include <QPushButton>
#include <QScreen>
#include <QToolTip>
#include <QWindow>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

// The floating panels' tooltips over the editor's timing, on a clock the test moves.
class FloatingTooltipTest : public testing::Test {
protected:
    std::shared_ptr<ManualScheduler> clock = std::make_shared<ManualScheduler>();
    EditorTooltipController controller{clock};
    Platform::Fake::FakeWindowRoles roles;
    FloatingTooltip tips{controller, roles};
    QRect screen = QGuiApplication::primaryScreen()->geometry();

    static FloatingTooltip::Tip tip(const QString& label, QRect at) { return {QUuid::createUuidV5(QUuid(), label), label, at}; }
    QRect bubble() const { return tips.bubbleWindow() ? tips.bubbleWindow()->geometry() : QRect(); }

    // A panel the tooltips watch, with one control labelled `label`.
    struct Watched {
        QWidget panel;
        QPushButton* control = new QPushButton(&panel);
    };
    std::unique_ptr<Watched> watchedPanel(const QString& label)
    {
        auto watched = std::make_unique<Watched>();
        watched->panel.resize(200, 100);
        watched->control->setGeometry(10, 10, 24, 24);
        watched->control->setToolTip(label);
        watched->panel.show();
        tips.watch(watched->panel);
        return watched;
    }
};

TEST_F(FloatingTooltipTest, ShowsInAWindowOfItsOwnBesideTheControlAfterTheDwell)
{
    const QRect disc(300, 100, 19, 19);
    tips.areaHoverChanged(true);
    tips.hover(tip(QStringLiteral("Pin to screen"), disc));
    clock->advance(EditorTooltipController::dwellSeconds - 0.01);
    EXPECT_FALSE(tips.shownLabel()) << "before the pointer has rested";
    clock->advance(0.02);
    ASSERT_EQ(tips.shownLabel().value_or(QString()), "Pin to screen");
    ASSERT_TRUE(tips.bubbleWindow());
    EXPECT_TRUE(tips.bubbleWindow()->isVisible());
    EXPECT_EQ(tips.bubbleWindow()->windowTitle(), "Pin to screen");
    EXPECT_TRUE(tips.bubbleWindow()->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    // Below the control, centred under it (the window's shadow margin around the bubble).
    const QRect inner = bubble().adjusted(FloatingTooltip::shadowMargin, FloatingTooltip::shadowMargin,
                                          -FloatingTooltip::shadowMargin, -FloatingTooltip::shadowMargin);
    EXPECT_EQ(inner.top(), disc.bottom() + 1 + 7);
    EXPECT_LE(std::abs(inner.center().x() - disc.center().x()), 1);

    // Warm: the next control's shows at once; near the screen's bottom it goes above.
    const QRect low(500, screen.bottom() - 20, 19, 19);
    tips.hover(tip(QStringLiteral("Edit"), low));
    EXPECT_EQ(tips.shownLabel().value_or(QString()), "Edit");
    EXPECT_LT(bubble().bottom() - FloatingTooltip::shadowMargin, low.top());

    // Off the panel: gone a moment later.
    tips.areaHoverChanged(false);
    clock->advance(0.2);
    EXPECT_FALSE(tips.shownLabel());
    EXPECT_FALSE(tips.bubbleWindow()->isVisible());
}

TEST_F(FloatingTooltipTest, WatchedWidgetsAreItsControlsAndTheDesktopsTooltipsAreHeldBack)
{
    const auto watched = watchedPanel(QStringLiteral("Edit"));
    QWidget& panel = watched->panel;
    QPushButton* edit = watched->control;

    TestSupport::hover(panel, true);
    TestSupport::hover(*edit, true);
    clock->advance(EditorTooltipController::dwellSeconds + 0.01);
    EXPECT_EQ(tips.shownLabel().value_or(QString()), "Edit");
    QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), edit->mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(edit, &help);
    EXPECT_FALSE(QToolTip::isVisible()) << "the desktop's tooltip was let through";

    TestSupport::hover(*edit, false);
    clock->advance(0.3);
    EXPECT_FALSE(tips.shownLabel());
    TestSupport::hover(*edit, true);
    EXPECT_EQ(tips.shownLabel().value_or(QString()), "Edit") << "still warm";
    delete edit; // a control going away under the pointer takes its tooltip along
    clock->advance(0.3);
    EXPECT_FALSE(tips.shownLabel());
}

// Under a compositor the bubble's window is larger than the bubble (its shadow's room): it must
// never take the pointer, or the control under its edge loses the hover to it.
TEST_F(FloatingTooltipTest, TheBubbleNeverTakesThePointerAndSwitchesItsFillWithTheCompositor)
{
    const QRect disc(300, 100, 19, 19);
    tips.areaHoverChanged(true);
    tips.hover(tip(QStringLiteral("Copy"), disc));
    clock->advance(EditorTooltipController::dwellSeconds + 0.01);
    ASSERT_TRUE(tips.shownLabel());
    QWidget* window = tips.bubbleWindow();
    EXPECT_TRUE(window->windowHandle()->flags().testFlag(Qt::WindowTransparentForInput));
    EXPECT_EQ(roles.inputRegion(window->windowHandle()), QRegion()) << "the bubble takes the pointer";
    EXPECT_TRUE(window->mask().isEmpty()) << "cut to the bubble under a compositor";
    const QRect shadowed = window->geometry();

    // The compositor goes: no clear room that would show black, the bubble where it was.
    roles.setCompositorPresent(false);
    EXPECT_EQ(window->geometry(), shadowed.adjusted(FloatingTooltip::shadowMargin, FloatingTooltip::shadowMargin,
                                                    -FloatingTooltip::shadowMargin, -FloatingTooltip::shadowMargin));
    EXPECT_FALSE(window->mask().isEmpty());
    EXPECT_EQ(window->grab().toImage().pixelColor(2, window->height() / 2).alpha(), 255) << "the bubble's edge, opaque";
    roles.setCompositorPresent(true);
    EXPECT_EQ(window->geometry(), shadowed);
    EXPECT_TRUE(window->mask().isEmpty());
    EXPECT_LT(window->grab().toImage().pixelColor(2, 2).alpha(), 255) << "the shadow's room, see-through";
    EXPECT_EQ(roles.inputRegion(window->windowHandle()), QRegion());
}

// A bubble whose control hides or moves away, or whose card leaves, is gone at
// once, without the pause that lets the next control's bubble take its place.
TEST_F(FloatingTooltipTest, ABubbleGoesAtOnceWhenItsControlHidesMovesOrIsWithdrawn)
{
    const auto watched = watchedPanel(QStringLiteral("Copy"));
    QWidget& panel = watched->panel;
    QPushButton* copy = watched->control;
    const auto showCopy = [&] {
        TestSupport::hover(panel, true);
        TestSupport::hover(*copy, true);
        clock->advance(EditorTooltipController::dwellSeconds + 0.01);
        return tips.shownLabel().value_or(QString()) == QLatin1String("Copy");
    };

    ASSERT_TRUE(showCopy());
    copy->move(10, 60);
    EXPECT_FALSE(tips.shownLabel()) << "it stayed where its control was";
    TestSupport::hover(*copy, false);

    ASSERT_TRUE(showCopy());
    copy->hide();
    EXPECT_FALSE(tips.shownLabel()) << "it outlived its control";
    copy->show();
    TestSupport::hover(*copy, false);

    ASSERT_TRUE(showCopy());
    panel.move(panel.pos() + QPoint(0, 40)); // the strip sinking away
    EXPECT_FALSE(tips.shownLabel()) << "it stayed behind its panel";
    TestSupport::hover(*copy, false);

    // A panel's own control (a card's disc) whose card leaves.
    tips.areaHoverChanged(true);
    tips.hover(tip(QStringLiteral("Close"), QRect(300, 100, 19, 19)));
    clock->advance(EditorTooltipController::dwellSeconds + 0.01);
    ASSERT_TRUE(tips.shownLabel());
    tips.withdraw();
    EXPECT_FALSE(tips.shownLabel());
    EXPECT_FALSE(tips.bubbleWindow()->isVisible());
}

} // namespace
