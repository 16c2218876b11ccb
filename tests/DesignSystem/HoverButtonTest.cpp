/*
 * Exercises a hover button through a subclass that narrows where and when it responds, counting
 * the clicks that get through. The hit area and the armed state govern both hovering and clicking,
 * and a click needs them to hold at the press and again at the release. The highlight is animated,
 * so tests wait for it to reach its end values.
 */
#include "DesignSystem/HoverButton.h"

#include "common/TestSupport.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

// Takes clicks on its left half only, and only while armed.
class HalfButton : public HoverButton {
public:
    using HoverButton::HoverButton;
    bool armed = true;

protected:
    // The fixture's button is 40 px wide, so x = 5 hits and x = 35 misses although both lie on the
    // widget.
    bool hits(const QPointF& point) const override { return point.x() < width() / 2.0; }
    bool isArmed() const override { return armed; }
};

using TestSupport::hover;

class HoverButtonTest : public testing::Test {
protected:
    void SetUp() override
    {
        button.resize(40, 20);
        button.show();
    }

    // Declared before the button, whose callback increments it.
    int clicks = 0;
    HalfButton button{[this] { ++clicks; }};
};

TEST_F(HoverButtonTest, HighlightEasesInUnderThePointerAndOutWhenItLeaves)
{
    hover(button, true);
    EXPECT_TRUE(button.isHovering());
    ASSERT_TRUE(TestSupport::waitUntil([&] { return button.highlight() == 1.0; }, 2000));
    hover(button, false);
    EXPECT_FALSE(button.isHovering());
    ASSERT_TRUE(TestSupport::waitUntil([&] { return button.highlight() == 0.0; }, 2000));
}

TEST_F(HoverButtonTest, OnlyALeftPressReleasedOnTheButtonClicks)
{
    const QPoint inside(5, 10), outsideTheHit(35, 10);
    QTest::mouseClick(&button, Qt::LeftButton, {}, inside);
    EXPECT_EQ(clicks, 1);
    QTest::mouseClick(&button, Qt::RightButton, {}, inside);
    QTest::mouseClick(&button, Qt::LeftButton, {}, outsideTheHit);
    // The release lands on the widget but outside its hit area, so the press must not count; the
    // total stays at 1 after all three attempts.
    QTest::mousePress(&button, Qt::LeftButton, {}, inside);
    QTest::mouseRelease(&button, Qt::LeftButton, {}, outsideTheHit);
    EXPECT_EQ(clicks, 1);
}

TEST_F(HoverButtonTest, UnarmedItNeitherLightsUpNorClicks)
{
    button.armed = false;
    hover(button, true);
    EXPECT_FALSE(button.isHovering());
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(5, 10));
    EXPECT_EQ(clicks, 0);

    // Disarmed between press and release: no click either.
    button.armed = true;
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(5, 10));
    button.armed = false;
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(5, 10));
    EXPECT_EQ(clicks, 0);
}

} // namespace
