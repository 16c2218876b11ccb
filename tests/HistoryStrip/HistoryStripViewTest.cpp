/*
 * Tests the strip as a whole: which captures it shows, what its header, arrows and empty state
 * say, and how it follows the history store. HistoryStripViewTest writes an index and images to
 * disk with writeCaptures(), then makeView() builds a real store on them and a view on the store,
 * so the files and the preferences read at the start must be in place first. Changes reach the
 * view through the store or a posted notification, and settle() runs the event loop turns that
 * deliver them before the view is checked.
 */
#include "History/Strip/HistoryStripView.h"

#include "../History/HistoryFixture.h"
#include "DesignSystem/Theme.h"
#include "History/HistoryFiles.h"
#include "HistoryStripRig.h"
#include "Platform/NotificationCenter.h"
#include "Settings/PreferenceKeys.h"
#include "Settings/Preferences.h"
#include "common/TestSupport.h"

#include <QAbstractButton>
#include <cstdlib>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

HistoryEntry entryWith(std::optional<QString> savedPath)
{
    HistoryEntry e = HistoryStripRig::entry();
    e.savedPath = std::move(savedPath);
    return e;
}

TEST(HistoryFilterTest, VisibleEntriesFollowTheFilterAndWhetherHistoryIsOn)
{
    // Saved and unsaved alternate, so the indices in expected show both the choice and its order.
    const std::vector<HistoryEntry> entries = {entryWith(std::nullopt), entryWith(QStringLiteral("/gone/a.png")),
                                               entryWith(std::nullopt), entryWith(QStringLiteral("/b.png"))};
    struct Case {
        HistoryFilter filter;
        bool enabled;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {HistoryFilter::all, true, {0, 1, 2, 3}},
        {HistoryFilter::saved, true, {1, 3}}, // a saved path counts even when its file is gone
        {HistoryFilter::all, false, {1, 3}},  // history off: saved ones only, whatever the filter
        {HistoryFilter::saved, false, {1, 3}},
    };
    for (const Case& c : cases) {
        std::vector<QUuid> expected;
        for (int i : c.expected)
            expected.push_back(entries[size_t(i)].id);
        std::vector<QUuid> got;
        for (const HistoryEntry& e : HistoryFilters::visibleEntries(entries, c.filter, c.enabled))
            got.push_back(e.id);
        EXPECT_EQ(got, expected) << HistoryFilters::rawValue(c.filter).toStdString() << (c.enabled ? " on" : " off");
    }
}

TEST(HistoryFilterTest, TheEmptyStateSaysWhyThereIsNothing)
{
    struct Case {
        HistoryFilter filter;
        bool enabled;
        const char *symbol, *title;
        bool hint;
    };
    // The order of the reasons matters: history being off comes before the filter, so saved with
    // history off gives the first title and a hint.
    const Case cases[] = {
        {HistoryFilter::all, false, "clock.badge.xmark", "History is off", true},
        {HistoryFilter::saved, false, "clock.badge.xmark", "History is off", true},
        {HistoryFilter::saved, true, "clock.arrow.circlepath", "No saved captures yet", false},
        {HistoryFilter::all, true, "clock.arrow.circlepath", "No captures yet", false},
    };
    for (const Case& c : cases) {
        const HistoryFilters::EmptyState state = HistoryFilters::emptyState(c.filter, c.enabled);
        EXPECT_EQ(state.symbol, c.symbol);
        EXPECT_EQ(state.title, c.title);
        EXPECT_EQ(state.hint.has_value(), c.hint) << c.title;
    }
    EXPECT_EQ(HistoryFilters::emptyState(HistoryFilter::all, false).hint.value_or(QString()),
              "Turn history on in Settings \u2192 History to record new captures.");
}

class HistoryStripViewTest : public HistoryFixture {
protected:
    void SetUp() override
    {
        HistoryFixture::SetUp();
        // Set after the fixture's own set-up and before any store exists; a test that wants
        // history off overrides it before makeView().
        setDefault(PreferenceKeys::historyEnabled, true);
    }

    // An index of `count` captures, newest first, those in `saved` with a saved path.
    void writeCaptures(int count, const QSet<int>& saved = {})
    {
        QJsonArray records;
        for (int i = 0; i < count; ++i) {
            const QUuid id = QUuid::createUuid();
            // Kept in index order, so ids[0] is the newest capture and ids can be compared with
            // what the strip shows.
            ids.append(id);
            // The second value falls by one per capture, 1000, 999, 998, which makes the first the
            // newest.
            records.append(record(id, 1000 - i, saved.contains(i) ? QStringLiteral("/saved/%1.png").arg(i) : QString()));
            writeBase(id);
        }
        writeIndex(records);
    }

    HistoryStripView& makeView(int width = 1256)
    {
        // Reads what writeCaptures() left on disk, so the captures must be written before. Call
        // makeView() once a test: replacing the store frees the one an earlier view still points
        // to.
        store = makeStore();
        HistoryStripView::Environment env;
        env.store = store.get();
        env.defaults = &Preferences::shared().defaults();
        // Without animation, a scroll has reached its target when the call returns or after
        // settle().
        env.reduceMotion = [] { return true; };
        // Taken now, unlike answer, which confirmClear reads at each question: translucent has to
        // be set before makeView().
        env.translucent = translucent;
        context.actions = &rig.env;
        // The rig would only record the ID; passing it to the store lets a click on a card's
        // button change what the strip shows.
        rig.env.deleteEntry = [this](const QUuid& id) { store->deleteCapture(id); };
        context.thumbnail = [this](const HistoryEntry& e) { return store->thumbnail(e); };
        env.cards = context;
        env.confirmClear = [this](QWidget*) { return answer; };
        view = std::make_unique<HistoryStripView>(env, [this] { ++dismissals; });
        view->resize(width, 252);
        view->show();
        settle();
        return *view;
    }

    // What the store and the notifications hand the view comes on the next turns.
    static void settle() { TestSupport::runTurns(); }

    QList<QUuid> shownIDs() const
    {
        QList<QUuid> shown;
        for (const auto& card : view->cards())
            shown.append(card->entry().id);
        return shown;
    }

    HistoryStripRig rig;
    HistoryCardView::Context context;
    // Declared before view, so the view is destroyed first and is not left with a dangling store.
    std::unique_ptr<CaptureHistoryStore> store;
    std::unique_ptr<HistoryStripView> view;
    QList<QUuid> ids;
    bool answer = false;
    bool translucent = false;
    // Counts the strip's dismissals; rig.dismissals is a separate counter this fixture leaves
    // alone.
    int dismissals = 0;
};

TEST_F(HistoryStripViewTest, CardsRunNewestFirstAndTheHeaderSaysHowManyAreKept)
{
    setDefault(PreferenceKeys::historyRetentionCount, 50);
    writeCaptures(3);
    makeView();
    EXPECT_EQ(shownIDs(), ids);
    EXPECT_FALSE(view->showsEmptyState());
    EXPECT_TRUE(view->showsFilterChips());
    // The header gives the retention limit, not the number of captures: three are there, yet it
    // says 50.
    EXPECT_EQ(view->statusText(), "Last 50");
    EXPECT_EQ(view->statusHelp(), "History keeps your 50 most recent captures \u2014 older ones are removed automatically.");
}

TEST_F(HistoryStripViewTest, WithHistoryOffOnlySavedCapturesShowUnderTheSavedOnlyChip)
{
    setDefault(PreferenceKeys::historyEnabled, false);
    writeCaptures(4, {1, 3});
    makeView();
    EXPECT_EQ(shownIDs(), (QList<QUuid>{ids[1], ids[3]}));
    EXPECT_FALSE(view->showsFilterChips());
    EXPECT_EQ(view->statusText(), "History off");

    store->clearAll();
    settle();
    EXPECT_TRUE(view->showsEmptyState());
    EXPECT_EQ(view->emptyState().title, "History is off");
}

TEST_F(HistoryStripViewTest, OpeningAgainShowsAllCapturesFromTheStart)
{
    writeCaptures(12, {0});
    makeView(1000);
    view->setFilter(HistoryFilter::saved);
    EXPECT_EQ(shownIDs(), QList<QUuid>{ids[0]});
    view->setFilter(HistoryFilter::all);
    // Twelve slots of 244 make about 2928 points against 968 visible, so 1500 is within reach and
    // the row really moves.
    view->scroller().scrollTo(1500);
    ASSERT_GT(view->scroller().scrollArea()->horizontalScrollBar()->value(), 0);
    view->setFilter(HistoryFilter::saved);
    EXPECT_EQ(view->scroller().scrollArea()->horizontalScrollBar()->value(), 0) << "a new filter starts at the start";

    view->setFilter(HistoryFilter::all);
    view->scroller().scrollTo(1500);
    view->setFilter(HistoryFilter::saved);
    // Posted with the saved filter on, so the reset has to bring back all twelve cards as well as
    // the start.
    Platform::NotificationCenter::shared().post(Platform::Notifications::historyStripReset);
    settle();
    EXPECT_EQ(view->filter(), HistoryFilter::all);
    EXPECT_EQ(shownIDs().size(), 12);
    EXPECT_EQ(view->scroller().scrollArea()->horizontalScrollBar()->value(), 0);
}

TEST_F(HistoryStripViewTest, ChoosingSavedWithNoneSavedSaysSoWithoutAHint)
{
    writeCaptures(2);
    makeView();
    view->setFilter(HistoryFilter::saved);
    EXPECT_TRUE(view->showsEmptyState());
    EXPECT_EQ(view->emptyState().title, "No saved captures yet");
    EXPECT_FALSE(view->emptyState().hint);
}

TEST_F(HistoryStripViewTest, ArrowsShowOnlyWhileMoreLiesBeyondTheirSide)
{
    writeCaptures(10);
    makeView(1000);
    EXPECT_FALSE(view->showsLeftArrow());
    EXPECT_TRUE(view->showsRightArrow());
    // A string under the key: QVariant would convert "1" to 1 if asked, so the view has to check
    // the type and ignore the page.
    Platform::NotificationCenter::shared().post(Platform::Notifications::historyStripPage,
                                                QVariantMap{{QStringLiteral("direction"), QStringLiteral("1")}});
    settle();
    EXPECT_EQ(view->scroller().scrollArea()->horizontalScrollBar()->value(), 0) << "no Int under \"direction\"";
    Platform::NotificationCenter::shared().post(Platform::Notifications::historyStripPage,
                                                QVariantMap{{QStringLiteral("direction"), 1}});
    settle();
    // 968 / 244 is 3.97, so three whole slots are visible; keeping one as overlap moves by two, 2
    // × 244 = 488.
    EXPECT_EQ(view->scroller().scrollArea()->horizontalScrollBar()->value(), 488) << "968 visible: two slots";
    EXPECT_TRUE(view->showsLeftArrow());
    // Far past the end, so the scroll stops at the last position, where nothing more lies to the
    // right.
    view->scroller().scrollTo(100000);
    settle();
    EXPECT_FALSE(view->showsRightArrow());

    // Ten cards need 10 × 232 + 9 × 12 = 2428 points, well under the new width.
    view->resize(3000, 252);
    settle();
    EXPECT_FALSE(view->showsLeftArrow());
    EXPECT_FALSE(view->showsRightArrow()) << "all cards fit";
}

TEST_F(HistoryStripViewTest, OnTheFirstShowTheArrowsStandAtTheRowsTwoEnds)
{
    writeCaptures(10);
    makeView(1000); // sized before it first shows, as the strip's panel does
    const QScrollArea* row = view->scroller().scrollArea();
    const auto* newer = view->findChild<QWidget*>(QStringLiteral("newerArrow"));
    const auto* older = view->findChild<QWidget*>(QStringLiteral("olderArrow"));
    ASSERT_TRUE(newer && older);
    ASSERT_GT(row->width(), 900);
    // geometry() is relative to the arrow's parent, so this compares like with like only while
    // that parent starts where the row does. The centre must be within 40 of its end and no more
    // than 1 from mid-height.
    const auto atEnd = [&](const QWidget* arrow, bool right) {
        const QPoint centre = arrow->geometry().center();
        const bool side = right ? centre.x() > row->width() - 40 && centre.x() < row->width() : centre.x() > 0 && centre.x() < 40;
        return arrow->isVisible() && side && std::abs(centre.y() - row->height() / 2) <= 1;
    };
    EXPECT_TRUE(atEnd(older, true)) << "older at " << older->geometry().center().x() << "," << older->geometry().center().y()
                                    << " in a row " << row->width() << " wide";
    EXPECT_FALSE(newer->isVisible());

    view->scroller().scrollTo(488);
    settle();
    EXPECT_TRUE(atEnd(newer, false)) << "newer at " << newer->geometry().center().x();
    EXPECT_TRUE(atEnd(older, true)) << "older at " << older->geometry().center().x();
}

TEST_F(HistoryStripViewTest, OverACompositorTheSheetStillHidesABusyDesktop)
{
    // Nothing blurs what lies behind the sheet: "Last 25" and the chips stay readable only
    // when the desktop barely shows through.
    translucent = true;
    writeCaptures(1);
    makeView(1000);
    const QImage shot = TestSupport::renderedOverStripes(*view);
    // Both lines of samples lie where no text or card is: y 6 in the 12 of padding above the
    // header, y 244 near the bottom of a sheet 252 high.
    EXPECT_LE(TestSupport::greySpread(shot, QPoint(120, 6), 200), 16) << "above the header";
    EXPECT_LE(TestSupport::greySpread(shot, QPoint(300, 244), 400), 16) << "below the row";
}

TEST_F(HistoryStripViewTest, ClearingAsksFirstAndCancelKeepsEverything)
{
    writeCaptures(3);
    makeView();
    view->clearHistory();
    settle();
    EXPECT_EQ(shownIDs().size(), 3);
    answer = true;
    view->clearHistory();
    settle();
    EXPECT_TRUE(view->showsEmptyState());
    EXPECT_EQ(view->emptyState().title, "No captures yet");
}

TEST_F(HistoryStripViewTest, DeletingACardTakesItOutAtOnceAndTheStripStays)
{
    writeCaptures(3);
    makeView();
    // The click takes this card out while it is handling the event; a QPointer turns null when the
    // card is deleted instead of dangling.
    QPointer<HistoryCardView> second = view->cards()[1];
    auto* trash = second->findChildren<QAbstractButton*>().back();
    second->setHovering(true);
    trash->click();
    settle();
    EXPECT_EQ(shownIDs(), (QList<QUuid>{ids[0], ids[2]}));
    EXPECT_EQ(dismissals, 0);
}

TEST_F(HistoryStripViewTest, ACaptureUsedAgainMovesToTheFrontAndEveryCardStillShows)
{
    writeCaptures(3);
    makeView();
    store->markReused(ids[2]);
    settle();
    EXPECT_EQ(shownIDs(), (QList<QUuid>{ids[2], ids[0], ids[1]}));
    for (const auto& card : view->cards())
        EXPECT_TRUE(card->isVisible());
}

// While a peek shows, the cards hear nothing of the pointer; when it closes, the card under the
// pointer is hovered again and must let go with the first move off it.
TEST_F(HistoryStripViewTest, AfterAPeekTheCardUnderThePointerLetsGoWithTheFirstMoveOffIt)
{
    writeCaptures(3);
    makeView();
    HistoryCardView* a = view->cards()[0];
    HistoryCardView* b = view->cards()[1];
    std::vector<std::pair<QUuid, bool>> reported;
    for (HistoryCardView* card : {a, b})
        QObject::connect(card, &HistoryCardView::hoverChanged, [&](const QUuid& id, bool inside) { reported.emplace_back(id, inside); });
    QTest::mouseMove(a, QPoint(100, 60)); // Space goes down over A
    ASSERT_TRUE(a->isHovering());
    TestSupport::hover(*a, false); // the peek's window comes over the strip

    // It closes with the pointer on B.
    Platform::NotificationCenter::shared().post(Platform::Notifications::historyPeekHoverSync,
                                                QVariantMap{{QStringLiteral("id"), b->entry().id}});
    // No settle() before this: the cards must have taken the notification by the time post()
    // returns.
    EXPECT_FALSE(a->isHovering());
    EXPECT_TRUE(b->isHovering());
    // Drops what led up to this point, so only the move off B is judged.
    reported.clear();
    // Ten below the thumbnail, in B's caption. B has had no enter event of its own, only the sync,
    // and must still report leaving.
    QTest::mouseMove(b, QPoint(100, HistoryCardView::thumbnailHeight + 10));
    EXPECT_FALSE(b->isHovering());
    EXPECT_EQ(reported, (std::vector<std::pair<QUuid, bool>>{{b->entry().id, false}})) << "so Space is let go";
}

TEST_F(HistoryStripViewTest, CardFramesAreTheVisibleThumbnailsInTheStripsCoordinates)
{
    writeCaptures(6);
    makeView(1000);
    const QHash<QUuid, QRectF> frames = view->cardFrames();
    ASSERT_TRUE(frames.contains(ids[0]));
    // Inside the sheet's padding and the row's.
    EXPECT_EQ(frames.value(ids[0]).topLeft(), QPointF(16 + 2, 12 + 28 + 8 + 8));
    EXPECT_EQ(frames.value(ids[0]).size(), QSizeF(232, 146));
    EXPECT_EQ(frames.value(ids[1]).left() - frames.value(ids[0]).left(), 244);
    // It would start at 18 + 5 × 244 = 1238, beyond a view 1000 wide.
    EXPECT_FALSE(frames.contains(ids[5])) << "scrolled out of sight";
}

TEST_F(HistoryStripViewTest, ACardShowsAPlaceholderUntilItsThumbnailIsReadAndAPipeLeavesItOne)
{
    writeCaptures(2);
    // The newer capture's thumbnail is a pipe nothing writes to; the older one has its base image.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path(HistoryFiles::thumbnailName(ids[0]))).constData(), 0600), 0);
    // writeCaptures() put a real base image here, and mkfifo() fails on a name that exists.
    ASSERT_TRUE(QFile::remove(path(HistoryFiles::baseImageName(ids[0]))));
    // Opening a pipe for reading blocks until something opens it for writing, so code that treated
    // it like an ordinary file would hang.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path(HistoryFiles::baseImageName(ids[0]))).constData(), 0600), 0);
    HistoryStripView& strip = makeView();
    ASSERT_EQ(shownIDs(), (QList<QUuid>{ids[0], ids[1]}));
    const QPoint middle = HistoryCardView::thumbnailRect().center();
    const QColor placeholder = Theme::Colors::surfaceRaised().current();
    // Allows each channel to be off by up to 7, as scaling and encoding can shift a colour
    // slightly.
    const auto shows = [&](int card, const QColor& colour) {
        const QColor c = strip.cards()[card]->grab().toImage().pixelColor(middle);
        return std::abs(c.red() - colour.red()) < 8 && std::abs(c.green() - colour.green()) < 8 && std::abs(c.blue() - colour.blue()) < 8;
    };
    EXPECT_TRUE(TestSupport::waitUntil([&] { return shows(1, QColor(Qt::blue)); }, 15000)) << "the base image, once read";
    // Checked after the other card has its picture, so the reading has had time to run and a
    // placeholder here is more than an early look.
    EXPECT_TRUE(shows(0, placeholder)) << "the pipes give nothing";
    settle();
    EXPECT_TRUE(shows(0, placeholder)) << "and are not read again";
}

} // namespace
