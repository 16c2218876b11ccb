#include "common/ManualScheduler.h"

#include "Editor/Window/EditorTooltipController.h"
#include "Editor/Window/FloatingTooltip.h"
#include "common/TestSupport.h"

#include <QGuiApplication>
#include <QHelpEvent>
#include <QPushButton>
#include <QScreen>
#include <QToolTip>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

// The floating panels' tooltips over the editor's timing, on a clock the test moves.
class FloatingTooltipTest : public testing::Test {
protected:
    std::shared_ptr<ManualScheduler> clock = std::make_shared<ManualScheduler>();
    EditorTooltipController controller{clock};
    FloatingTooltip tips{controller, true};
    QRect screen = QGuiApplication::primaryScreen()->geometry();

    static FloatingTooltip::Tip tip(const QString& label, QRect at) { return {QUuid::createUuidV5(QUuid(), label), label, at}; }
    QRect bubble() const { return tips.bubbleWindow() ? tips.bubbleWindow()->geometry() : QRect(); }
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
    QWidget panel;
    panel.resize(200, 100);
    auto* edit = new QPushButton(&panel);
    edit->setGeometry(10, 10, 24, 24);
    edit->setToolTip(QStringLiteral("Edit"));
    panel.show();
    tips.watch(panel);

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

} // namespace
