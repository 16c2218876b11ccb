/*
 * Drives a help mark with synthetic clicks and hovers, then reads back its showing state, its
 * popover and its colours. The fixture puts one mark inside a 400 × 300 window and reduces motion,
 * so that colour changes settle at once unless a test turns motion back on. A click on the mark
 * creates a popover. Closing that popover, by whatever route, clears the mark's showing state
 * immediately, while the object itself goes away only once the event loop runs, so tests that
 * follow its end hold it in a QPointer.
 */
#include "DesignSystem/HelpMark.h"

#include "DesignSystem/Theme.h"
#include "common/TestSupport.h"

#include <QLabel>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using TestSupport::hover;

class HelpMarkTest : public testing::Test {
protected:
    void SetUp() override
    {
        window.resize(400, 300);
        mark.move(20, 20);
        mark.setReduceMotion(true);
        window.show();
    }
    void TearDown() override
    {
        // A test may end with its popover open, or with none at all, hence the check before
        // closing.
        if (mark.popover())
            mark.popover()->close();
    }

    // Must stay declared before the mark. Members are destroyed in reverse order, so the mark
    // detaches from its parent first; the other way round, the window would delete a child that is
    // a member of this fixture.
    QWidget window;
    HelpMark mark{QStringLiteral("Saves every capture to the folder you choose."), 13, &window};
};

TEST_F(HelpMarkTest, ClickOpensTheExplanationAndASecondClickClosesIt)
{
    EXPECT_EQ(mark.accessibleName(), "Explain this setting");
    EXPECT_FALSE(mark.isShowing());
    QTest::mouseClick(&mark, Qt::LeftButton);
    ASSERT_TRUE(mark.isShowing());
    // The QPointer turns null when the popover is deleted, which the wait at the end of the test
    // relies on.
    QPointer<QFrame> popover = mark.popover();
    ASSERT_TRUE(popover);
    EXPECT_TRUE(popover->isVisible());
    auto* label = popover->findChild<QLabel*>();
    ASSERT_TRUE(label);
    // The explanation's words, its last two kept on one line.
    EXPECT_EQ(label->text(), QStringLiteral("Saves every capture to the folder you\u00A0choose."));
    // Below the mark.
    EXPECT_GE(popover->geometry().top(), mark.mapToGlobal(QPoint(0, mark.height())).y());

    // The event goes straight to the mark rather than through the open popup, so this exercises
    // the mark's own toggle.
    QTest::mouseClick(&mark, Qt::LeftButton);
    EXPECT_FALSE(mark.isShowing());
    EXPECT_TRUE(TestSupport::waitUntil([&] { return popover.isNull(); }));
}

TEST_F(HelpMarkTest, AClickOutsideClosesThePopoverAndOnlyOneOnTheMarkIsKeptFromIt)
{
    // The second point, (380, 10), lies inside the 400 px wide window but well to the right of the
    // mark at (20, 20).
    const struct {
        const char* name;
        bool onMark;
    } cases[] = {{"on the mark", true}, {"elsewhere in the window", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTest::mouseClick(&mark, Qt::LeftButton);
        QPointer<QFrame> popover = mark.popover();
        ASSERT_TRUE(popover);
        // While the popup is open it receives the press, wherever it lands.
        const QPoint target = c.onMark ? mark.mapToGlobal(QPoint(mark.width() / 2, mark.height() / 2))
                                       : window.mapToGlobal(QPoint(380, 10));
        // The target is mapped into the popover's coordinates, where it may lie outside the
        // popover's own rectangle; that is how an outside press reaches a popup.
        QTest::mousePress(popover.data(), Qt::LeftButton, Qt::NoModifier, popover->mapFromGlobal(target));
        EXPECT_FALSE(mark.isShowing());
        ASSERT_TRUE(popover); // deleted on the next turn of the loop
        EXPECT_FALSE(popover->isVisible());
        // A press on the mark must not be handed on to it, or it would open the popover again.
        EXPECT_EQ(popover->testAttribute(Qt::WA_NoMouseReplay), c.onMark);
        // Waiting for the deletion also lets the next case begin with no popover left over from
        // this one.
        EXPECT_TRUE(TestSupport::waitUntil([&] { return popover.isNull(); }));
    }
}

TEST_F(HelpMarkTest, ClosingThePopoverElsewhereClearsShowing)
{
    QTest::mouseClick(&mark, Qt::LeftButton);
    ASSERT_TRUE(mark.popover());
    mark.popover()->close(); // what a click outside a popup does
    EXPECT_FALSE(mark.isShowing());
    // If the mark still believed it was showing, this click would be spent on closing and nothing
    // would open.
    QTest::mouseClick(&mark, Qt::LeftButton);
    EXPECT_TRUE(mark.isShowing());
}

TEST_F(HelpMarkTest, LongTextWrapsInsideTheFixedWidthAndIsNeverCut)
{
    // Twelve sentences force many lines, and the tag at the end shows whether the text is read as
    // markup.
    HelpMark longMark(QString(QStringLiteral("A long explanation that has to wrap over many lines. ")).repeated(12)
                          + QStringLiteral("<b>not markup</b>"),
                      17, &window);
    longMark.setReduceMotion(true);
    longMark.show();
    QTest::mouseClick(&longMark, Qt::LeftButton);
    QFrame* popover = longMark.popover();
    ASSERT_TRUE(popover);
    auto* label = popover->findChild<QLabel*>();
    ASSERT_TRUE(label);
    EXPECT_EQ(popover->width(), 290);
    // 290 − 258 leaves 32 px across for the margins, the same amount that the height check below
    // adds to the label.
    EXPECT_EQ(label->width(), 258);
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    // heightForWidth gives the height the wrapped text needs at this width; a shorter label would
    // cut off its last lines.
    EXPECT_GE(label->height(), label->heightForWidth(258));
    EXPECT_GT(label->height(), 5 * label->fontMetrics().lineSpacing());
    EXPECT_EQ(popover->height(), label->height() + 32);
    popover->close();
}

TEST_F(HelpMarkTest, HoverTurnsThePrimaryColourAndPointingHand)
{
    EXPECT_EQ(mark.symbolColor().rgb(), Theme::Colors::textSecondary().current().rgb());
    hover(mark, true);
    EXPECT_TRUE(mark.isHovering());
    EXPECT_EQ(mark.cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(mark.symbolColor().rgb(), Theme::Colors::textPrimary().current().rgb()); // reduce motion: at once

    hover(mark, false);
    EXPECT_EQ(mark.cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(mark.emphasis(), 0);

    // Open with the pointer away, it stays primary.
    QTest::mouseClick(&mark, Qt::LeftButton);
    hover(mark, false);
    EXPECT_EQ(mark.emphasis(), 1);
}

TEST_F(HelpMarkTest, WithMotionTheHoverColourChangesOverTime)
{
    mark.setReduceMotion(false);
    hover(mark, true);
    // Read straight after the hover, before the event loop has had time to carry the animation to
    // its end.
    EXPECT_LT(mark.emphasis(), 1); // not at once
    // The comparison is exact, so the animation has to land on 1 and not merely come close.
    EXPECT_TRUE(TestSupport::waitUntil([&] { return mark.emphasis() == 1; }));
    EXPECT_EQ(mark.symbolColor().rgb(), Theme::Colors::textPrimary().current().rgb());
}

TEST_F(HelpMarkTest, DrawsTheSymbolInItsCurrentColour)
{
    const QImage image = mark.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const QColor secondary = Theme::Colors::textSecondary().current();
    // One pixel of the exact colour is enough: anti-aliased edges blend, so only the inside of a
    // stroke can match. Both loops stop at the first hit.
    bool inked = false;
    for (int y = 0; y < image.height() && !inked; ++y) {
        for (int x = 0; x < image.width() && !inked; ++x)
            inked = image.pixelColor(x, y).rgb() == secondary.rgb();
    }
    EXPECT_TRUE(inked);
}

// A mark in a window that draws dark follows that window, whatever the desktop's appearance:
// its hover colour would otherwise vanish into the dark background.
TEST_F(HelpMarkTest, FollowsTheAppearanceOfItsOwnWindow)
{
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark window" : "light window");
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, dark ? QColor(0x0B, 0x0B, 0x12) : QColor(Qt::white));
        window.setPalette(palette);
        // Leaving comes first in each round because the previous round ended with the pointer on
        // the mark.
        hover(mark, false);
        EXPECT_EQ(mark.symbolColor().rgb(), Theme::Colors::textSecondary().resolved(dark).rgb());
        hover(mark, true);
        EXPECT_EQ(mark.symbolColor().rgb(), Theme::Colors::textPrimary().resolved(dark).rgb());
        QTest::mouseClick(&mark, Qt::LeftButton);
        ASSERT_TRUE(mark.popover());
        EXPECT_EQ(mark.popover()->palette().color(QPalette::Window).rgb(), Theme::Colors::surfaceRaised().resolved(dark).rgb());
        // Closed before the next round, whose click would otherwise close this popover instead of
        // opening one in the new appearance.
        mark.popover()->close();
    }
}

} // namespace
