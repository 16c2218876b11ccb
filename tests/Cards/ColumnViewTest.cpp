/*
 * Checks how the column of cards and the bar beneath it are laid out, follow the pointer, animate
 * a closing card and share cards between two copies during an entrance. Each test builds a
 * ColumnRig, whose pile is the state that the views read and report back to through callbacks. The
 * number given to makeColumn() is the rows the panel has room for, which may exceed the cards
 * present. Time moves when a test calls advance() on the rig's clock, but the column places
 * sliding cards in its own frame, so the animation tests advance first and then wait.
 */
#include "ColumnTestSupport.h"

#include "QuickAccess/Cards/CloseAllBarView.h"
#include "common/TestSupport.h"

#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace {

constexpr PreviewPosition allCorners[] = {PreviewPosition::bottomLeft, PreviewPosition::bottomRight,
                                          PreviewPosition::topLeft, PreviewPosition::topRight};

// Relies on cardViews() listing the views from the top down. The test that calls this also checks
// the slot at each index, so the order is tied to real positions.
std::vector<QUuid> idsTopToBottom(const QuickAccessColumnView& column)
{
    std::vector<QUuid> ids;
    for (const PreviewCardView* v : column.cardViews())
        ids.push_back(v->card()->id);
    return ids;
}

TEST(ColumnView, TheNewestCardIsNearestTheCornerWithTheBarAlwaysBelow)
{
    for (const PreviewPosition corner : allCorners) {
        SCOPED_TRACE(rawValue(corner).toStdString());
        ColumnRig rig;
        rig.position = corner;
        const auto oldest = rig.add(Qt::red), middle = rig.add(Qt::green), newest = rig.add(Qt::blue);
        // One row is a 142-point card plus a 22-point gap, which makes 164. The 48 is the 24-point
        // inset at the top and again at the bottom, and 28 is the bar.
        QuickAccessColumnView& column = rig.makeColumn(3); // 3 × 164 + 48 + 28 = 568 high
        // The row nearest the corner is the first at a top corner and the last at a bottom one, so
        // the order of cards flips while the row positions stay the same.
        const std::vector<QUuid> expected = isTop(corner) ? std::vector{newest->id, middle->id, oldest->id}
                                                          : std::vector{oldest->id, middle->id, newest->id};
        EXPECT_EQ(idsTopToBottom(column), expected);
        const auto views = column.cardViews();
        for (std::size_t i = 0; i < views.size(); ++i) {
            // The slot is the exact place in floating point and the geometry is the widget's
            // whole-pixel rectangle. At scale 1 both hold the same whole numbers.
            EXPECT_EQ(views[i]->slot(), QRectF(24, 24 + 164.0 * double(i), 200, 142));
            EXPECT_EQ(views[i]->geometry(), QRect(24, 24 + 164 * int(i), 200, 142));
        }
        // The lowest card ends a gap above the 28-point bar, which sits on the inset.
        EXPECT_EQ(views.back()->slot().bottom() + 22 + 28 + 24, 568);
    }
}

TEST(ColumnView, APanelWithRoomForOneMoreKeepsTheCardsAtTheCorner)
{
    for (const PreviewPosition corner : {PreviewPosition::bottomRight, PreviewPosition::topRight}) {
        SCOPED_TRACE(rawValue(corner).toStdString());
        ColumnRig rig;
        rig.position = corner;
        rig.add();
        QuickAccessColumnView& column = rig.makeColumn(2); // made room for the card on its way
        const QRectF slot = column.cardViews().front()->slot();
        // With two rows and one card, the free row lies away from the corner. At the bottom corner
        // the card takes the second row, at 188, so the next card can come in without the panel
        // growing.
        EXPECT_EQ(slot.top(), isTop(corner) ? 24 : 164 + 24);
    }
}

TEST(ColumnView, AtScaleOneAndAQuarterGapsAndInsetsGrowButTheBarDoesNot)
{
    ColumnRig rig;
    rig.pile.setScale(1.25);
    rig.add();
    rig.add();
    QuickAccessColumnView& column = rig.makeColumn(2);
    const auto views = column.cardViews();
    ASSERT_EQ(views.size(), 2u);
    const QRectF upper = views[0]->slot(), lower = views[1]->slot();
    EXPECT_DOUBLE_EQ(upper.width(), 250);
    EXPECT_DOUBLE_EQ(upper.height(), 177.5);
    EXPECT_DOUBLE_EQ(upper.left(), 30);
    EXPECT_DOUBLE_EQ(upper.top(), 30);
    EXPECT_DOUBLE_EQ(lower.top() - upper.bottom(), 27.5);
    // The gap is 22 × 1.25 = 27.5 and the inset 24 × 1.25 = 30, but the bar stays at 28; scaled
    // with the rest it would be 35.
    EXPECT_DOUBLE_EQ(column.height() - lower.bottom(), 27.5 + 28 + 30);
}

TEST(ColumnView, HoverGoesThroughTheColumnOnceAndNeverDuringAnEntrance)
{
    ColumnRig rig;
    const auto a = rig.add(), b = rig.add();
    QuickAccessColumnView& column = rig.makeColumn(2);
    std::vector<std::optional<QUuid>> told;
    rig.pile.onHoveredCardChanged = [&](const std::optional<QUuid>& id) { told.push_back(id); };

    column.setHovered(a->id);
    // Repeating the same card must not call the callback again, which is why told still has one
    // entry.
    column.setHovered(a->id);
    EXPECT_EQ(rig.pile.hoveredCardID(), a->id);
    EXPECT_EQ(told, (std::vector<std::optional<QUuid>>{a->id}));

    // Straight from A onto B, B's enter before A's leave: A's leave clears nothing.
    TestSupport::hover(rig.view(b), true);
    TestSupport::hover(rig.view(a), false);
    EXPECT_EQ(rig.pile.hoveredCardID(), b->id);
    TestSupport::hover(rig.view(b), false);
    EXPECT_EQ(rig.pile.hoveredCardID(), std::nullopt);

    column.setSplit(EntranceSplit::allExcept(b->id));
    // Card a is drawn in this copy, yet its hover is refused because a split is set, and setting
    // one marks an entrance in progress.
    column.setHovered(a->id);
    EXPECT_EQ(rig.pile.hoveredCardID(), std::nullopt);
    // The three reports are a, b and none. A fourth would mean that a's late leave or the hover
    // during the entrance got through.
    EXPECT_EQ(told.size(), 3u);
}

TEST(ColumnView, TheColumnTellsThePileWhenThePointerComesAndGoesOutsideAnEntrance)
{
    ColumnRig rig;
    const auto a = rig.add();
    QuickAccessColumnView& column = rig.makeColumn(1);
    std::vector<bool> hover;
    rig.pile.onHoverChanged = [&](bool inside) { hover.push_back(inside); };
    TestSupport::hover(column, true);
    TestSupport::hover(column, false);
    // From here an entrance is in progress, so the enter that follows adds nothing to the list,
    // even though the one card is drawn in this copy.
    column.setSplit(EntranceSplit::only(a->id));
    TestSupport::hover(column, true);
    EXPECT_EQ(hover, (std::vector<bool>{true, false}));
}

TEST(ColumnView, AnEntranceSplitShowsEachCardInExactlyOneCopyAtTheSamePlace)
{
    ColumnRig rig;
    const auto old = rig.add(), arriving = rig.add();
    QuickAccessColumnView& main = rig.makeColumn(2);
    QuickAccessColumnView other(rig.pile, rig.context(), &rig.window);
    // Both copies need the same rectangle, or equal slots would not mean the same place on the
    // screen.
    other.setGeometry(rig.window.rect());
    other.relayout();
    // The two splits must name the same card and complement each other. Otherwise a card would be
    // drawn twice or not at all.
    main.setSplit(EntranceSplit::allExcept(arriving->id));
    other.setSplit(EntranceSplit::only(arriving->id));
    ASSERT_EQ(main.drawnCards().size(), 1u);
    EXPECT_EQ(main.drawnCards().front()->id, old->id);
    ASSERT_EQ(other.drawnCards().size(), 1u);
    EXPECT_EQ(other.drawnCards().front()->id, arriving->id);
    EXPECT_FALSE(main.cardView(arriving->id)->isVisibleTo(&rig.window)) << "hidden: no clicks, no hover";
    EXPECT_FALSE(other.cardView(old->id)->isVisibleTo(&rig.window));
    // A hidden view still gets its slot, so either copy can take over drawing the card without a
    // jump.
    EXPECT_EQ(main.cardView(arriving->id)->slot(), other.cardView(arriving->id)->slot());
}

TEST(ColumnView, AClosingCardSlidesToTheScreenEdgeWhileTheOthersCloseUp)
{
    ColumnRig rig;
    rig.reduceMotion = false;
    const auto a = rig.add(), b = rig.add(), c = rig.add();
    QuickAccessColumnView& column = rig.makeColumn(3);
    // QPointer becomes null when the view is deleted, so the test can tell a view that is still
    // sliding out from one that is gone.
    const QPointer<PreviewCardView> leaving = column.cardView(b->id);
    const QRectF start = leaving->slot();
    rig.pile.remove(b->id);
    ASSERT_TRUE(leaving);
    // The leaving view still exists, but cardViews() already leaves it out: the list follows the
    // pile, not what is still on screen.
    EXPECT_EQ(column.cardViews().size(), 2u);
    EXPECT_EQ(column.cardView(a->id)->slot().top(), 24) << "the others start where they were";

    rig.clock->advance(0.25);
    // The column's own frame places them.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return leaving && leaving->slot().left() > start.left() + 20; }, 10000))
        << "towards the right edge of a right corner";
    EXPECT_EQ(leaving->slot().top(), start.top());
    // At a bottom corner the cards keep to the bottom: the older one comes down.
    EXPECT_GT(column.cardView(a->id)->slot().top(), 24 + 20);
    // The newest card already sits in the row at the bottom corner, at 352, so closing the one
    // above it must not move it.
    EXPECT_EQ(column.cardView(c->id)->slot().top(), 24 + 2 * 164);

    rig.clock->advance(2);
    EXPECT_TRUE(TestSupport::waitUntil(
        [&] {
            // An object released with deleteLater() goes when its DeferredDelete event is handled,
            // and processing events in a nested wait can leave that pending. Sending it by hand
            // keeps the wait from timing out.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return !leaving;
        },
        10000));
    EXPECT_EQ(column.cardView(a->id)->slot().top(), 24 + 164);
}

TEST(ColumnView, APileChangeDuringTheSlideContinuesItFromWhereTheCardsAre)
{
    ColumnRig rig;
    rig.reduceMotion = false;
    const auto a = rig.add(), b = rig.add(), c = rig.add();
    QuickAccessColumnView& column = rig.makeColumn(3);
    rig.pile.remove(b->id);
    rig.clock->advance(0.2);
    // The column's own frame clock places the cards for that moment.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return column.cardView(a->id)->slot().top() > 24 + 20; }));
    const double midway = column.cardView(a->id)->slot().top();
    // Makes sure the slide is still under way. If the card had already reached 188, the checks
    // below could not tell a continued slide from a snap.
    ASSERT_LT(midway, 24 + 164 - 20);

    // The pointer comes onto the other card, and a countdown starts on it.
    TestSupport::hover(rig.view(c), true);
    rig.pile.setDeadline(rig.now().addSecs(5), 5, c->id);
    const double after = column.cardView(a->id)->slot().top();
    // The rig's clock has not moved since the last frame, so staying exactly at midway is right;
    // what must not happen is a step back or a jump to the end.
    EXPECT_GE(after, midway);
    EXPECT_LT(after, 24 + 164 - 20) << "not snapped to its place";

    rig.clock->advance(2);
    EXPECT_TRUE(TestSupport::waitUntil([&] { return column.cardView(a->id)->slot().top() == 24 + 164; }))
        << "and it still ends there";
}

TEST(ColumnView, WithReduceMotionAClosedCardGoesAtOnce)
{
    ColumnRig rig;
    const auto a = rig.add(), b = rig.add();
    QuickAccessColumnView& column = rig.makeColumn(2);
    const QPointer<PreviewCardView> gone = column.cardView(a->id);
    rig.pile.remove(a->id);
    // Either outcome will do: the view is deleted already, or hidden and waiting for its deletion.
    EXPECT_TRUE(gone.isNull() || gone->isHidden());
    EXPECT_EQ(column.cardView(b->id)->slot().top(), 24 + 164);
    rig.position = PreviewPosition::topLeft; // at a top corner the cards keep to the top
    // The corner is taken from the rig during layout, so the column has to lay out again after the
    // position changes.
    column.relayout();
    EXPECT_EQ(column.cardView(b->id)->slot().top(), 24);
}

TEST(CloseAllBar, ThePillHasMorvexsOwnTooltip)
{
    ColumnRig rig;
    CloseAllBarView bar(rig.pile, rig.context(), &rig.window);
    // The bar is as wide as a card with both insets, 200 + 2 × 24 = 248, and covers the inset
    // below its own 28 points.
    bar.setGeometry(0, 0, 248, 24 + 28);
    rig.add();
    rig.add();
    const auto pill = bar.pillFrame();
    ASSERT_TRUE(pill);
    const auto moveTo = [&](QPointF p) {
        QMouseEvent e(QEvent::MouseMove, p, bar.mapToGlobal(p), Qt::NoButton, Qt::NoButton, {});
        QCoreApplication::sendEvent(&bar, &e);
    };
    moveTo(pill->center());
    rig.clock->advance(EditorTooltipController::dwellSeconds + 0.01);
    EXPECT_EQ(rig.tooltips.shownLabel().value_or(QString()), "Close all previews");
    // Still over the bar but ten points off the pill, so this shows that the tooltip belongs to
    // the pill alone.
    moveTo(QPointF(pill->left() - 10, pill->center().y())); // beside it, the clicks go through
    rig.clock->advance(0.3);
    EXPECT_FALSE(rig.tooltips.shownLabel());
}

TEST(CloseAllBar, ThePillShowsFromTwoCardsAtTheCornersSideAndIsReported)
{
    for (const PreviewPosition corner : allCorners) {
        SCOPED_TRACE(rawValue(corner).toStdString());
        ColumnRig rig;
        rig.position = corner;
        std::vector<QRectF> reported;
        // Set before the bar and the cards exist, so that the first frame reported is caught too.
        rig.pile.onCloseAllPillFrame = [&](const QRectF& r) { reported.push_back(r); };
        CloseAllBarView bar(rig.pile, rig.context(), &rig.window);
        bar.setGeometry(0, 0, 248, 24 + 28);
        rig.add();
        EXPECT_FALSE(bar.pillFrame());
        ASSERT_FALSE(reported.empty());
        EXPECT_TRUE(reported.back().isNull()) << "one card: no pill, a zero frame";

        rig.add();
        const auto pill = bar.pillFrame();
        ASSERT_TRUE(pill);
        EXPECT_EQ(reported.back(), *pill);
        if (isLeft(corner))
            EXPECT_DOUBLE_EQ(pill->left(), 24);
        else
            EXPECT_DOUBLE_EQ(pill->right(), 248 - 24);
        EXPECT_GE(pill->top(), 0);
        // The pill has to stay in the upper 28 points, as the lower 24 of the bar's rectangle are
        // the inset.
        EXPECT_LE(pill->bottom(), 28);
        const std::size_t reports = reported.size();
        rig.add(); // the same frame again is not reported again
        EXPECT_EQ(reported.size(), reports);
    }
}

TEST(CloseAllBar, APressOnThePillClosesAllAndTheBarCountsAsThePile)
{
    ColumnRig rig;
    CloseAllBarView bar(rig.pile, rig.context(), &rig.window);
    bar.setGeometry(0, 0, 248, 52);
    rig.add();
    rig.add();
    int closeAll = 0;
    std::vector<bool> hover;
    rig.pile.onCloseAll = [&] { ++closeAll; };
    rig.pile.onHoverChanged = [&](bool inside) { hover.push_back(inside); };
    // The bar is a widget of its own. It reports through the pile's onHoverChanged, or moving from
    // a card onto the bar would look like leaving the pile.
    TestSupport::hover(bar, true);
    QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(5, 40)); // beside the pill
    EXPECT_EQ(closeAll, 0);
    QTest::mouseClick(&bar, Qt::LeftButton, {}, bar.pillFrame()->center().toPoint());
    EXPECT_EQ(closeAll, 1);
    TestSupport::hover(bar, false);
    EXPECT_EQ(hover, (std::vector<bool>{true, false}));
}

} // namespace
