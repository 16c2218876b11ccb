// The auto-close segments and card offscreen.

#include "DesignSystem/PopUpButton.h"
#include "DesignSystem/Theme.h"
#include "Platform/DefaultsStore.h"
#include "Platform/Services.h"
#include "Settings/Controls/AutoCloseCard.h"
#include "Settings/Controls/AutoCloseSegments.h"
#include "Settings/PreferenceKeys.h"
#include "Settings/Preferences.h"

#include <QAbstractButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace K = PreferenceKeys;

namespace {

// Drives the auto-close controls with mouse clicks on their named child buttons, then checks both
// what the DefaultsStore holds and what the widget reports or draws. The store joins the two
// sides: a click writes the duration there, and a value set straight in the store must show in the
// segments and in the card's action row. Defaults are registered before each test, so 5 seconds
// and "Just close" are the state the expectations start from.
class AutoCloseControlsTest : public testing::Test {
protected:
    void SetUp() override { Preferences::registerDefaults(defaults()); }
    static Platform::DefaultsStore& defaults() { return Platform::services().get<Platform::DefaultsStore>(); }
    // The owner may be the segments widget or the card around it, since findChild looks through
    // all descendants.
    static QAbstractButton& segment(QWidget& owner, const char* label)
    {
        return *owner.findChild<QAbstractButton*>(QStringLiteral("segment.") + QLatin1String(label));
    }
};

TEST_F(AutoCloseControlsTest, TheChosenSegmentIsTheFirstWithTheStoredSecondsElseTheFirst)
{
    // A match must be exact: 10 gives index 1, while 10.5 falls back to 0. Of the two negative
    // values only -1 picks Forever; -5 falls back too.
    const struct {
        double stored;
        int index;
    } cases[] = {{5, 0}, {10, 1}, {15, 2}, {30, 3}, {-1, 4}, {7, 0}, {60, 0}, {0, 0}, {-5, 0}, {10.5, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(AutoCloseSegments::selectedIndex(c.stored), c.index) << c.stored;
    EXPECT_EQ(AutoCloseSegments::options[4].spokenLabel, std::string("Keep previews until I close them"));
}

TEST_F(AutoCloseControlsTest, AClickStoresItsSecondsUnlessStoredAlready)
{
    AutoCloseSegments segments(defaults());
    segments.setReduceMotion(true);
    segments.show();
    QSignalSpy writes(&defaults(), &Platform::DefaultsStore::changed);
    QTest::mouseClick(&segment(segments, "5s"), Qt::LeftButton);
    EXPECT_TRUE(writes.isEmpty()) << "5 is stored already";

    QTest::mouseClick(&segment(segments, "10s"), Qt::LeftButton);
    EXPECT_EQ(defaults().storedObject(K::previewDurationSeconds), QVariant(10.0));
    EXPECT_EQ(segments.selected(), 1);
    // No line touches the pill.
    const bool dividers[] = {false, false, false, true, true};
    // Divider i stands between segments i - 1 and i. With the pill on segment 1, dividers 1 and 2
    // would touch it and are hidden, while 3 and 4 stay. Entry 0 is filler, as the loop starts at
    // 1.
    for (int i = 1; i < 5; ++i)
        EXPECT_EQ(segments.showsDivider(i), dividers[i]) << i;
    EXPECT_EQ(segments.drawnPill(), QRectF(segments.segmentRect(1)));
    const QImage image = segments.grab().toImage();
    EXPECT_EQ(image.pixelColor(segments.segmentRect(1).topLeft() + QPoint(10, 4)), Theme::Colors::accent().current());

    QTest::mouseClick(&segment(segments, "Forever"), Qt::LeftButton);
    EXPECT_EQ(defaults().doubleValue(K::previewDurationSeconds), -1.0);
    EXPECT_TRUE(segment(segments, "Forever").isChecked());
}

TEST_F(AutoCloseControlsTest, ThePillGlidesWithoutReduceMotion)
{
    AutoCloseSegments segments(defaults());
    segments.setReduceMotion(false);
    segments.show();
    QTest::mouseClick(&segment(segments, "30s"), Qt::LeftButton);
    // Read straight after the click, while the pill is still on its way; the wait then gives it
    // time to land exactly.
    EXPECT_NE(segments.drawnPill(), QRectF(segments.segmentRect(3)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return segments.drawnPill() == QRectF(segments.segmentRect(3)); }, 3000));
}

TEST_F(AutoCloseControlsTest, TheCardsActionRowFollowsTheSignOfTheDuration)
{
    AutoCloseCard card(defaults());
    card.setReduceMotion(true);
    card.show();
    QWidget* row = card.actionMenu().parentWidget();
    EXPECT_TRUE(row->isVisible());
    EXPECT_EQ(card.actionMenu().currentText(), "Just close");

    card.actionMenu().setCurrentIndex(0);
    // Stands for the user's pick; the stored action is expected to follow from this signal.
    emit card.actionMenu().activated(0);
    EXPECT_EQ(defaults().string(K::previewAutoCloseAction), "saveAndClose");

    // Forever stores -1, and a negative duration hides the row until a positive one returns.
    QTest::mouseClick(&segment(card, "Forever"), Qt::LeftButton);
    EXPECT_FALSE(card.showsActionRow());
    EXPECT_FALSE(row->isVisible());
    QTest::mouseClick(&segment(card, "15s"), Qt::LeftButton);
    EXPECT_TRUE(row->isVisible());

    // Set by hand: 0 shows the row and highlights 5s; an action of neither kind selects nothing.
    defaults().set(K::previewDurationSeconds, 0.0);
    EXPECT_TRUE(row->isVisible());
    EXPECT_EQ(card.segments().selected(), 0);
    defaults().set(K::previewAutoCloseAction, QStringLiteral("explode"));
    EXPECT_EQ(card.actionMenu().currentIndex(), -1);
}

} // namespace
