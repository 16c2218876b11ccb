// The settings rows' controls: a user's click or key changes them and says so; a binding's
// write changes them silently.

#include "DesignSystem/PopUpButton.h"
#include "DesignSystem/SegmentedPicker.h"
#include "DesignSystem/ToggleSwitch.h"
#include "common/TestSupport.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The state changes at once on a click, while the knob follows in an animation, so the first
// position is waited for and the one under reduced motion is read immediately.
TEST(ToggleSwitch, AClickFlipsAndReportsItAWriteOnlyMovesTheKnob)
{
    ToggleSwitch toggle;
    toggle.show();
    QSignalSpy clicks(&toggle, &QAbstractButton::clicked);
    QTest::mouseClick(&toggle, Qt::LeftButton);
    ASSERT_EQ(clicks.size(), 1);
    EXPECT_TRUE(clicks[0][0].toBool());
    EXPECT_TRUE(toggle.isChecked());
    EXPECT_TRUE(TestSupport::waitUntil([&] { return toggle.knobPosition() == 1.0; }, 2000)) << "the knob slides over";

    toggle.setReduceMotion(true);
    toggle.setChecked(false);
    // Still the one click from before: setChecked() moves the switch without emitting clicked, so
    // a binding's write cannot come back as a user's change.
    EXPECT_EQ(clicks.size(), 1);
    EXPECT_EQ(toggle.knobPosition(), 0.0) << "with reduce motion it jumps";
}

TEST(SegmentedPicker, ChoosingASegmentReportsItsTagAndATagOfNoSegmentSelectsNone)
{
    SegmentedPicker picker({{QStringLiteral("Pixels (px)"), QStringLiteral("px")}, {QStringLiteral("Points (pt)"), QStringLiteral("pt")}});
    picker.resize(220, SegmentedPicker::controlHeight);
    picker.show();
    QSignalSpy chosen(&picker, &SegmentedPicker::activated);
    picker.setCurrent(QStringLiteral("px"));
    EXPECT_EQ(picker.currentIndex(), 0);
    EXPECT_TRUE(chosen.isEmpty());

    // The click goes to the centre of the second segment, as the picker itself lays it out, and
    // the signal carries the tag, not the title.
    QTest::mouseClick(&picker, Qt::LeftButton, {}, picker.segmentRect(1).center());
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen[0][0].toString(), "pt");
    EXPECT_EQ(picker.current(), "pt");
    // The two segments together leave 4 of the 220 pixels for the track's margin.
    EXPECT_EQ(picker.segmentRect(0).united(picker.segmentRect(1)).width(), 220 - 4) << "equal segments fill the track";

    picker.setCurrent(QStringLiteral("mm"));
    // The index is an optional, so this means no selection at all and not index 0.
    EXPECT_FALSE(picker.currentIndex());
    QTest::keyClick(&picker, Qt::Key_Right);
    EXPECT_EQ(picker.current(), "px") << "from no selection the arrow starts at the first";
    QTest::keyClick(&picker, Qt::Key_Right);
    // The second press already reached the last segment; the third must stay there and not wrap
    // round to the first.
    QTest::keyClick(&picker, Qt::Key_Right);
    EXPECT_EQ(picker.current(), "pt");
}

TEST(PopUpButton, ReportsTheUsersChoiceByTagAndShowsNothingForAnUnknownOne)
{
    PopUpButton menu;
    menu.addItem(QStringLiteral("Save and close"), QStringLiteral("saveAndClose"));
    menu.addItem(QStringLiteral("Just close"), QStringLiteral("justClose"));
    QSignalSpy chosen(&menu, &PopUpButton::chosen);
    menu.setCurrentTag(QStringLiteral("justClose"));
    EXPECT_EQ(menu.currentText(), "Just close");
    menu.setCurrentTag(QStringLiteral("neither"));
    // -1 is the combo box's own index for no selection, so an unknown tag does not leave the old
    // title standing.
    EXPECT_EQ(menu.currentIndex(), -1);
    EXPECT_TRUE(chosen.isEmpty());

    // Qt emits activated only for a choice by the user, so emitting it here stands in for a pick
    // from the open menu. The button turns index 0 into that item's tag.
    emit menu.activated(0);
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen[0][0].toString(), "saveAndClose");
}

} // namespace
