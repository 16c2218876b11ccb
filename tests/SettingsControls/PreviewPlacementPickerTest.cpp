// The corner picker offscreen: its drawn geometry, its clicks, hover and caption.

#include "DesignSystem/Theme.h"
#include "Platform/DefaultsStore.h"
#include "Platform/Services.h"
#include "Settings/Controls/PreviewPlacementPicker.h"
#include "Settings/PreferenceKeys.h"
#include "Settings/Preferences.h"
#include "common/TestSupport.h"

#include <QAbstractButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace K = PreferenceKeys;
using P = PreviewPosition;

namespace {

// Checks the corner picker through its static geometry, the pixels of a grabbed image, and its
// answers to clicks, hover and writes to the store. The static rectangles use the miniature
// screen's coordinates, so they are shifted by screenRect().topLeft() before they are compared
// with zone widgets or picker pixels. A click on a zone stores that corner, and the chosen corner,
// the caption and the drawn stack follow the stored value. The fixture's picker has motion
// reduced, while the tests about motion build their own over the same store.
class PreviewPlacementPickerTest : public testing::Test {
protected:
    // Motion is reduced before the picker is shown, so that an image grabbed right after a change
    // finds the stack already in its corner.
    void SetUp() override
    {
        Preferences::registerDefaults(defaults());
        picker = std::make_unique<PreviewPlacementPicker>(defaults());
        picker->setReduceMotion(true);
        picker->show();
    }
    static Platform::DefaultsStore& defaults() { return Platform::services().get<Platform::DefaultsStore>(); }
    // The part after "zone." is the same raw value that is stored for the corner, for instance
    // "zone.topLeft".
    QAbstractButton& zone(P corner) const
    {
        return *picker->findChild<QAbstractButton*>(QStringLiteral("zone.") + rawValue(corner));
    }
    // The picker's pixel at a point of the miniature screen.
    QColor pixel(const QImage& image, QPointF inScreen) const
    {
        return image.pixelColor((inScreen + picker->screenRect().topLeft()).toPoint());
    }

    std::unique_ptr<PreviewPlacementPicker> picker;
};

// From the x and y ranges the layout is given in.
QRect span(int x0, int x1, int y0, int y1)
{
    // The upper bounds are exclusive: span(0, 96, 16, 80) is 96 wide and 64 high, so its
    // QRect::right() is 95.
    return {x0, y0, x1 - x0, y1 - y0};
}

TEST_F(PreviewPlacementPickerTest, GeometryOfZonesAffordancesAndTheStack)
{
    // The rows mirror each other. Across, x becomes 300 - x: the front card's 12 to 54 turns into
    // 246 to 288. Down, the mirror covers just the part below the 16 high menu bar, so y becomes
    // 196 - y: 28 to 58 turns into 138 to 168.
    const struct {
        P corner;
        QRect zone;
        QRect front;
        QRect back;
    } cases[] = {
        {P::topLeft, span(0, 96, 16, 80), span(12, 54, 28, 58), span(18, 60, 36, 66)},
        {P::topRight, span(204, 300, 16, 80), span(246, 288, 28, 58), span(240, 282, 36, 66)},
        {P::bottomLeft, span(0, 96, 116, 180), span(12, 54, 138, 168), span(18, 60, 130, 160)},
        {P::bottomRight, span(204, 300, 116, 180), span(246, 288, 138, 168), span(240, 282, 130, 160)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(rawValue(c.corner).toStdString());
        EXPECT_EQ(PreviewPlacementPicker::zoneRect(c.corner), c.zone);
        EXPECT_EQ(PreviewPlacementPicker::affordanceRect(c.corner), c.front);
        EXPECT_EQ(PreviewPlacementPicker::frontCardRect(c.corner), c.front);
        EXPECT_EQ(PreviewPlacementPicker::backCardRect(c.corner), c.back);
        EXPECT_EQ(zone(c.corner).geometry(), c.zone.translated(picker->screenRect().topLeft())) << "the clickable area";
    }
    EXPECT_EQ(PreviewPlacementPicker::menuBarRect(), span(0, 300, 0, 16));
    // The dots stand 9 apart and halfway down the 16 high bar.
    const auto dots = PreviewPlacementPicker::menuBarDotCentres();
    EXPECT_EQ(dots[0], QPointF(272, 8));
    EXPECT_EQ(dots[1], QPointF(281, 8));
    EXPECT_EQ(dots[2], QPointF(290, 8));
    EXPECT_EQ(picker->screenRect().size(), QSize(300, 180));
}

TEST_F(PreviewPlacementPickerTest, TheStackIsDrawnInTheChosenCorner)
{
    const QColor accent = Theme::Colors::accent().current();
    for (const P corner : allCases<P>()) {
        SCOPED_TRACE(rawValue(corner).toStdString());
        defaults().set(K::previewPosition, rawValue(corner));
        const QImage image = picker->grab().toImage();
        EXPECT_EQ(pixel(image, QRectF(PreviewPlacementPicker::frontCardRect(corner)).center()), accent);
        // The back card peeks out beyond the front one, towards the screen's middle.
        const QRect back = PreviewPlacementPicker::backCardRect(corner);
        // QRect's right() and bottom() are the last pixels inside. For topLeft the back card has
        // right() 59 and bottom() 65, so the point is (58, 64), while the front card ends before x
        // 54 and y 58. The point therefore lies on the back card alone.
        const QPointF peek(isLeft(corner) ? back.right() - 1 : back.left() + 1, isTop(corner) ? back.bottom() - 1 : back.top() + 1);
        const QColor shown = pixel(image, peek);
        EXPECT_NE(shown, accent);
        EXPECT_GT(shown.blue(), shown.red()) << "a pale accent";
        // Another corner shows its dot, not the stack.
        const P other = corner == P::topLeft ? P::bottomRight : P::topLeft;
        // The other corner is topLeft unless that is the chosen one, so it never falls on the
        // drawn stack.
        EXPECT_NE(pixel(image, QRectF(PreviewPlacementPicker::affordanceRect(other)).center()), accent);
    }
}

TEST_F(PreviewPlacementPickerTest, AClickStoresTheZonesCornerEvenWhenChosenAlready)
{
    QSignalSpy writes(&defaults(), &Platform::DefaultsStore::changed);
    // bottomRight comes twice, so the last click lands on the corner already chosen and must still
    // give one more change.
    for (const P corner : {P::topLeft, P::topRight, P::bottomLeft, P::bottomRight, P::bottomRight}) {
        SCOPED_TRACE(rawValue(corner).toStdString());
        const int before = int(writes.size());
        QTest::mouseClick(&zone(corner), Qt::LeftButton, {}, QPoint(2, 2)); // the zone's very corner counts
        EXPECT_EQ(defaults().string(K::previewPosition), rawValue(corner));
        EXPECT_EQ(writes.size(), before + 1);
        EXPECT_EQ(picker->chosenCorner(), corner);
        EXPECT_TRUE(zone(corner).isChecked());
    }
}

TEST_F(PreviewPlacementPickerTest, ATextOfNoCornerShowsBottomRightAndIsKeptUntilAClick)
{
    // The fallback is for display only: the choice, the checked zone and the caption all say
    // bottom right, yet the stored text must stay as it was.
    defaults().set(K::previewPosition, QStringLiteral("middle"));
    EXPECT_EQ(picker->chosenCorner(), P::bottomRight);
    EXPECT_TRUE(zone(P::bottomRight).isChecked());
    EXPECT_EQ(picker->captionText(), "Corner stack — previews pile up in the bottom right.");
    EXPECT_EQ(defaults().string(K::previewPosition), "middle");
}

TEST_F(PreviewPlacementPickerTest, HoverNamesItsCornerAndTheLastEnteredWins)
{
    EXPECT_EQ(picker->captionText(), "Corner stack — previews pile up in the bottom right.");
    TestSupport::hover(zone(P::topLeft), true);
    EXPECT_EQ(picker->hoveredCorner(), P::topLeft);
    EXPECT_EQ(picker->captionText(), "Corner stack — previews pile up in the top left.");
    // Straight to the neighbour: its enter may come before the first one's leave.
    TestSupport::hover(zone(P::topRight), true);
    // This late leave belongs to a corner that is no longer the hovered one, so it must not clear
    // topRight. Only the leave of topRight itself empties the hover and brings the caption back to
    // the stored corner.
    TestSupport::hover(zone(P::topLeft), false);
    EXPECT_EQ(picker->hoveredCorner(), P::topRight);
    TestSupport::hover(zone(P::topRight), false);
    EXPECT_FALSE(picker->hoveredCorner());
    EXPECT_EQ(picker->captionText(), "Corner stack — previews pile up in the bottom right.");
}

TEST_F(PreviewPlacementPickerTest, PulsesOnlyWithoutReduceMotionAndStopsAtTheFirstClick)
{
    // The fixture's own picker cannot serve here, because SetUp has already reduced its motion.
    PreviewPlacementPicker moving(defaults());
    moving.setReduceMotion(false);
    moving.show();
    EXPECT_TRUE(moving.showsPulse());
    QTest::mouseClick(moving.findChild<QAbstractButton*>(QStringLiteral("zone.topLeft")), Qt::LeftButton);
    EXPECT_FALSE(moving.showsPulse());

    PreviewPlacementPicker still(defaults());
    still.setReduceMotion(true);
    still.show();
    EXPECT_FALSE(still.showsPulse());
}

TEST_F(PreviewPlacementPickerTest, TheStackSlidesToACornerStoredElsewhere)
{
    PreviewPlacementPicker moving(defaults());
    moving.setReduceMotion(false);
    moving.show();
    // The write goes to the store and not through a zone, so the picker has to notice it by
    // itself. Read at once, the front card must not be at its goal yet; the wait ends when it
    // matches the target rectangle exactly.
    defaults().set(K::previewPosition, QStringLiteral("topLeft"));
    EXPECT_NE(moving.drawnFrontCard(), QRectF(PreviewPlacementPicker::frontCardRect(P::topLeft))) << "on its way";
    EXPECT_TRUE(TestSupport::waitUntil(
        [&] { return moving.drawnFrontCard() == QRectF(PreviewPlacementPicker::frontCardRect(P::topLeft)); }, 3000));
}

} // namespace
