/*
 * Checks that a dynamic colour yields its light or dark value, both when asked for one directly
 * and when it follows the application's palette. What counts as dark is decided from the palette's
 * window colour.
 */
#include "DesignSystem/Appearance.h"
#include "DesignSystem/DynamicColor.h"

#include <QApplication>
#include <QPalette>

#include <gtest/gtest.h>

namespace {

const QColor lightRed(255, 0, 0);
const QColor darkBlue(0, 0, 255);

class DynamicColorTest : public testing::Test {
protected:
    // The palette is shared by the whole process, so the one saved at construction is put back,
    // even after a failed test.
    void TearDown() override { QApplication::setPalette(original); }

    QPalette original = QApplication::palette();
};

TEST_F(DynamicColorTest, ResolvesItsValueForEachAppearance)
{
    const DynamicColor color(lightRed, darkBlue);
    EXPECT_EQ(color.resolved(false), lightRed);
    EXPECT_EQ(color.resolved(true), darkBlue);

    const DynamicColor fixed(lightRed);
    EXPECT_EQ(fixed.resolved(false), lightRed);
    EXPECT_EQ(fixed.resolved(true), lightRed);
}

TEST_F(DynamicColorTest, CurrentFollowsTheApplicationPalette)
{
    const DynamicColor color(lightRed, darkBlue);
    // A palette built from a single colour uses it as window colour, so this near-black one
    // switches to dark.
    QApplication::setPalette(QPalette(QColor(0x1A, 0x1A, 0x1D)));
    EXPECT_EQ(color.current(), darkBlue);
    QApplication::setPalette(QPalette(QColor(0xF7, 0xF7, 0xF8)));
    EXPECT_EQ(color.current(), lightRed);
}

TEST(Appearance, WindowColourDarkerThanMidGreyIsDark)
{
    struct Case {
        QColor window;
        bool dark;
    };
    // 0x7F and 0x80 are neighbours on either side of the limit and pin it exactly.
    for (const Case& c : {Case{QColor(0x0E, 0x0E, 0x10), true}, Case{QColor(0xF7, 0xF7, 0xF8), false},
                          Case{QColor(0x7F, 0x7F, 0x7F), true}, Case{QColor(0x80, 0x80, 0x80), false},
                          Case{QColor(0x20, 0x00, 0x40), true}}) {
        EXPECT_EQ(Appearance::isDark(QPalette(c.window)), c.dark) << c.window.name().toStdString();
    }
}

} // namespace
