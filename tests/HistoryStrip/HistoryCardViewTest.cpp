/*
 * Drives one HistoryCardView with synthetic mouse input and reads back what its buttons, hover
 * state, painting and caption do. The card gets its actions, thumbnail, open state and clock
 * through a context whose callbacks point into the fixture, so a test changes openIDs or the rig
 * and then makes the card look again with update(), setEntry() or setHovering(). Effects are
 * checked in the rig's records, such as quickAccess.calls and deleted.
 */
#include "History/Strip/HistoryCardView.h"

#include "History/Strip/HistoryCardButtons.h"
#include "HistoryStripRig.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

class HistoryCardViewTest : public testing::Test {
protected:
    void SetUp() override
    {
        context.actions = &rig.env;
        context.thumbnail = [this](const HistoryEntry&) { return HistoryStripRig::picture(Qt::darkRed, {464, 292}); };
        // Asked of openIDs at call time, so a test can open the capture after the card exists and
        // only needs a repaint.
        context.isOpen = [this](const QUuid& id) { return openIDs.contains(id); };
        context.now = rig.env.now;
        card = std::make_unique<HistoryCardView>(entry, context, [this] { ++rig.dismissals; });
        card->show();
    }

    QImage grab() { return card->grab().toImage(); }
    QList<HistoryCircleButton*> discs() const { return card->findChildren<HistoryCircleButton*>(); }

    // Declared before card, so card goes first at teardown while the rig its context points into
    // is still alive.
    HistoryStripRig rig;
    HistoryEntry entry = HistoryStripRig::entry();
    QSet<QUuid> openIDs;
    HistoryCardView::Context context;
    std::unique_ptr<HistoryCardView> card;
};

TEST_F(HistoryCardViewTest, AClickOnTheImageReopensAndAClickOnAButtonRunsOnlyThatButton)
{
    card->setHovering(true);
    QTest::mouseClick(card.get(), Qt::LeftButton, {}, QPoint(60, 40)); // through the darkening
    EXPECT_EQ(rig.quickAccess.calls, QStringList{"present and edit"});

    const QList<HistoryCircleButton*> buttons = discs();
    ASSERT_EQ(buttons.size(), 5); // copy, edit, save, pin; delete
    QTest::mouseClick(buttons[0], Qt::LeftButton);
    EXPECT_EQ(rig.quickAccess.calls, (QStringList{"present and edit", "mark copied"}));
    QTest::mouseClick(buttons[4], Qt::LeftButton);
    EXPECT_EQ(rig.deleted, std::vector<QUuid>{entry.id});
    EXPECT_EQ(rig.quickAccess.calls.size(), 2) << "no reopening under the buttons";

    QTest::mouseClick(card.get(), Qt::LeftButton, {}, QPoint(60, HistoryCardView::thumbnailHeight + 8));
    EXPECT_EQ(rig.quickAccess.calls.size(), 2) << "the caption is not the image";
}

TEST_F(HistoryCardViewTest, TheHoverLayersFollowThePointerOverTheThumbnail)
{
    std::vector<bool> reported;
    QObject::connect(card.get(), &HistoryCardView::hoverChanged, [&](const QUuid&, bool inside) { reported.push_back(inside); });
    QTest::mouseMove(card.get(), QPoint(100, 60));
    EXPECT_TRUE(card->isHovering());
    EXPECT_TRUE(discs()[0]->isVisible());
    QTest::mouseMove(card.get(), QPoint(100, HistoryCardView::thumbnailHeight + 10));
    EXPECT_FALSE(card->isHovering());
    EXPECT_FALSE(discs()[0]->isVisible());
    EXPECT_EQ(reported, (std::vector<bool>{true, false}));
}

TEST_F(HistoryCardViewTest, AnOpenCaptureWearsAGreenBorder)
{
    // One pixel below the top edge at mid-width, on the border. The dark red thumbnail has no
    // green of its own, so a green lead of more than 60 has to come from the border.
    const QPoint edge(HistoryCardView::cardWidth / 2, 1);
    const QColor closed = grab().pixelColor(edge);
    openIDs.insert(entry.id);
    card->update();
    const QColor open = grab().pixelColor(edge);
    EXPECT_GT(open.green(), open.red() + 60) << "green";
    EXPECT_LT(closed.green(), closed.red() + 60);
}

TEST_F(HistoryCardViewTest, TheSaveButtonSaysWhetherTheSavedFileIsStillThere)
{
    entry.savedPath = QStringLiteral("/saved/a.png");
    card->setEntry(entry);
    card->setHovering(true);
    EXPECT_EQ(discs()[2]->toolTip(), "Save") << "the file is gone";
    rig.existing.insert(*entry.savedPath);
    // Hovering is already on; the repeated call has to look for the file again, since the tooltip
    // changes without a leave in between.
    card->setHovering(true);
    EXPECT_EQ(discs()[2]->toolTip(), "Saved \u2014 show in folder");
}

TEST_F(HistoryCardViewTest, TheCaptionTellsTheCapturesAge)
{
    // The rig's clock stands at 12:00 and its entry is dated 11:55 the same day.
    EXPECT_EQ(card->caption(), "5 minutes ago");
}

} // namespace
