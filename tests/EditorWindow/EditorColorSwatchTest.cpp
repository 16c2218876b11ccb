/*
 * Checks the editor's colour swatch and the list of favourites behind it. One group calls the list
 * functions directly and compares what they return with what the store then holds. The other puts
 * a swatch over a view model in a shown host widget, opens its popover by a click, drives it with
 * synthetic events or direct calls, and reads the outcome from the view model and the store. Both
 * groups share the store of Preferences::shared(), so tests write the favourites they depend on.
 * Widgets replaced in an open popover go by deferred deletion, which has to be flushed before they
 * are counted.
 */
#include "EditorViewModelTestSupport.h"

#include "Editor/EditorViewModel.h"
#include "Editor/Window/EditorColorSwatch.h"
#include "Editor/Window/EditorStyleList.h"
#include "Editor/Window/EditorStylePopover.h"
#include "Editor/Window/EditorSwatchFavorites.h"
#include "Platform/DefaultsStore.h"
#include "Settings/PreferenceKeys.h"
#include "Settings/Preferences.h"

#include "common/TestSupport.h"

#include <QApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>

namespace {

using EditorViewModelTestSupport::capture;
using EditorViewModelTestSupport::spanning;
using Kind = Annotation::Kind;

Platform::DefaultsStore& store() { return Preferences::shared().defaults(); }
QStringList stored() { return EditorSwatchFavorites::stored(store()); }

// The number is written in decimal and padded to two digits: hexes(10, 2) runs from "#000002" to
// "#000011". Above 99 the strings would grow longer than a colour.
QStringList hexes(int count, int from = 1)
{
    QStringList list;
    for (int i = from; i < from + count; ++i)
        list << QStringLiteral("#0000%1").arg(i, 2, 10, QLatin1Char('0'));
    return list;
}

class SwatchFavoritesTest : public testing::Test {
protected:
    void SetUp() override { EditorViewModelTestSupport::registerDefaults(); }
};

TEST_F(SwatchFavoritesTest, AddRemoveAndMoveKeepTheStoredListInOrder)
{
    // Eleven additions keep the last ten, in the order they came.
    for (const QString& hex : hexes(11))
        EditorSwatchFavorites::add(store(), hex);
    // The eleventh addition pushed out "#000001", the oldest, so the list now starts at 2.
    EXPECT_EQ(stored(), hexes(10, 2));
    EXPECT_EQ(EditorSwatchFavorites::add(store(), hexes(1, 5).first()), std::nullopt) << "already a favourite";
    EXPECT_EQ(stored(), hexes(10, 2));

    // Single digits do as entries here, since moving and removing only compare text.
    EditorSwatchFavorites::write(store(), {"1", "2", "3", "4", "5"});
    struct Move {
        QString hex;
        int by;
        std::optional<QStringList> result;
    };
    // "2" changes places with its right-hand neighbour. The others yield nullopt: "1" would leave
    // the front, "5" would leave the end, and "9" is not in the list.
    const Move moves[] = {
        {"2", 1, QStringList{"1", "3", "2", "4", "5"}},
        {"1", -1, std::nullopt},
        {"5", 1, std::nullopt},
        {"9", 1, std::nullopt},
    };
    for (const Move& m : moves) {
        // The list as it was is both the one to move in and, where the move is refused, the one
        // that must still be stored.
        const QStringList before = stored();
        EXPECT_EQ(EditorSwatchFavorites::move(store(), before, m.hex, m.by), m.result) << m.hex.toStdString();
        EXPECT_EQ(stored(), m.result.value_or(before));
        // A successful move has been written to the store, so the five entries are put back for
        // the next case and for the removals after the loop.
        if (m.result)
            EditorSwatchFavorites::write(store(), before);
    }
    EXPECT_EQ(EditorSwatchFavorites::remove(store(), "3"), QStringList({"1", "2", "4", "5"}));
    // Removing an absent entry returns the list as it stands, unlike add and move, which answer
    // nullopt when they change nothing.
    EXPECT_EQ(EditorSwatchFavorites::remove(store(), "#nothing"), QStringList({"1", "2", "4", "5"}));
}

TEST_F(SwatchFavoritesTest, DraggingAFavouriteOverOthersTakesTheirPlacesAndTheCaseMatters)
{
    const QStringList five{"1", "2", "3", "4", "5"};
    QStringList list = five;
    // Each step works on the result of the last: 2 1 3 4 5, then 2 3 1 4 5, then 2 3 4 1 5. Moving
    // forwards, the entry lands behind the one it is dragged over.
    for (const QString over : {"2", "3", "4"})
        list = EditorSwatchFavorites::reordered(list, "1", over).value_or(list);
    EXPECT_EQ(list, QStringList({"2", "3", "4", "1", "5"}));
    // Moving backwards, it lands in front of the one it is dragged over.
    EXPECT_EQ(EditorSwatchFavorites::reordered(five, "5", "2"), QStringList({"1", "5", "2", "3", "4"}));
    EXPECT_EQ(EditorSwatchFavorites::reordered(five, "2", "2"), std::nullopt);
    EXPECT_EQ(EditorSwatchFavorites::reordered(five, "dropped text", "2"), std::nullopt);
    // The list holds "#ff9500", so the upper-case spelling counts as an entry it doesn't have.
    EXPECT_EQ(EditorSwatchFavorites::reordered({"#ff9500", "#34C759"}, "#FF9500", "#34C759"), std::nullopt);
}

TEST_F(SwatchFavoritesTest, AStoredValueThatIsNotAListOfStringsReadsAsNone)
{
    // An unset value, a bare string, and a list with a number in it: one entry of the wrong type
    // discards the whole list, not just that entry.
    for (const QVariant& v : {QVariant(), QVariant(QStringLiteral("#FF0000")), QVariant(QVariantList{QStringLiteral("#FF0000"), 3})}) {
        store().set(PreferenceKeys::savedSwatches, v);
        EXPECT_TRUE(stored().isEmpty()) << v.typeName();
    }
}

class ColorSwatchTest : public testing::Test {
protected:
    void SetUp() override
    {
        EditorViewModelTestSupport::registerDefaults();
        vm = std::make_unique<EditorViewModel>(capture({400, 300}), Platform::Size(400, 300), QList<Annotation>());
        host = std::make_unique<QWidget>();
        host->resize(300, 80);
        swatch = new EditorColorSwatch(*vm, host.get());
        host->show();
    }
    void TearDown() override
    {
        // The host takes its child swatch with it. Deletions still queued are then carried out
        // while the view model the swatch was given is alive.
        host.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void open()
    {
        QTest::mouseClick(swatch, Qt::LeftButton);
        QApplication::processEvents();
    }
    // Looked up afresh on each call, because a change of favourites changes the grids. The palette
    // comes first, the favourites second if there are any.
    QList<EditorStyleList*> grids() const { return swatch->popover()->findChildren<EditorStyleList*>(); }
    QPushButton* favoriteButton() const { return swatch->popover()->findChild<QPushButton*>(QStringLiteral("favoriteButton")); }
    // The swatches of a grid, left to right, top to bottom.
    QList<QWidget*> swatches(EditorStyleList* grid) const
    {
        QList<QWidget*> list;
        for (QWidget* w : grid->findChildren<QWidget*>()) {
            // Swatches are told from a grid's other children by their size alone, so a new swatch
            // size has to be followed here.
            if (w->size() == QSize(30, 30))
                list << w;
        }
        return list;
    }
    // Straight to the swatch, without the pointer crossing anything on its way.
    static void click(QWidget* w)
    {
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            // (15, 15) is the middle of a 30 × 30 swatch. A press reports the left button as held,
            // a release reports none.
            QMouseEvent e(type, QPointF(15, 15), w->mapToGlobal(QPointF(15, 15)), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(w, &e);
        }
    }
    static void enter(QWidget* w)
    {
        QEnterEvent e(QPointF(15, 15), QPointF(15, 15), w->mapToGlobal(QPointF(15, 15)));
        QApplication::sendEvent(w, &e);
    }

    std::unique_ptr<EditorViewModel> vm;
    std::unique_ptr<QWidget> host;
    EditorColorSwatch* swatch = nullptr;
};

TEST_F(ColorSwatchTest, WithoutFavouritesOnlyThePaletteShowsAndTheFavouritesAppearOnceKept)
{
    open();
    ASSERT_EQ(grids().size(), 1);
    EXPECT_EQ(swatches(grids().first()).size(), 10);
    EXPECT_EQ(swatch->popover()->findChildren<QLabel*>().size(), 0);

    swatch->addToSaved(QStringLiteral("#123456"));
    QApplication::processEvents();
    // processEvents() called outside a running event loop leaves deferred deletions waiting;
    // without this line replaced widgets could still be found.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(grids().size(), 2);
    EXPECT_EQ(swatches(grids()[1]).size(), 1);
    EXPECT_EQ(swatch->popover()->findChild<QLabel*>()->text(), "Favorites — drag to arrange");
    swatch->removeSaved(QStringLiteral("#123456"));
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(grids().size(), 1);
}

TEST_F(ColorSwatchTest, TheFavoriteButtonIsOffForPaletteColoursAndFavouritesByExactText)
{
    struct Case {
        QString colour;
        QStringList favourites;
        bool enabled;
    };
    const Case cases[] = {
        {"#FF9500", {}, false},         // a palette colour
        {"#123456", {"#123456"}, false}, // already kept
        {"#123456", {}, true},
        {"#ff9500", {}, true}, // the test is exact
    };
    for (const Case& c : cases) {
        EditorSwatchFavorites::write(store(), c.favourites);
        vm->setColorHex(c.colour);
        open();
        ASSERT_NE(favoriteButton(), nullptr);
        EXPECT_EQ(favoriteButton()->isEnabled(), c.enabled) << c.colour.toStdString();
        // Closed so that the next case's click starts from a closed popover and opens it with that
        // case's colour and favourites.
        swatch->setShowPopover(false);
    }
    // Keeping the current colour disables the button at once.
    vm->setColorHex(QStringLiteral("#ABCDEF"));
    EditorSwatchFavorites::write(store(), {});
    open();
    QTest::mouseClick(favoriteButton(), Qt::LeftButton);
    EXPECT_EQ(stored(), QStringList({"#ABCDEF"}));
    EXPECT_FALSE(swatch->favoriteButtonEnabled());
}

TEST_F(ColorSwatchTest, HoveringPreviewsWhileTheMarkStaysAndAClickKeepsTheColourAsOneStep)
{
    Annotation a = spanning(Kind::arrow, {10, 10}, {90, 90});
    a.colorHex = QStringLiteral("#ff9500");
    vm->setAnnotations({a});
    // With the arrow selected, the chosen colour goes to the arrow.
    vm->setSelectedIDs({a.id});

    open();
    const QList<QWidget*> palette = swatches(grids().first());
    enter(palette[3]); // #34C759
    EXPECT_EQ(vm->displayColorHex(), "#34C759") << "the button's circle shows the hovered colour";
    EXPECT_EQ(swatch->markedHex(), "#ff9500") << "the mark stays, and matches #FF9500 without regard to case";
    // The preview ends when the pointer leaves the grid, so the event goes to the grid and not to
    // the swatch.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(grids().first(), &leave);
    EXPECT_EQ(vm->annotations()[0].colorHex, "#ff9500");

    enter(grids().first());
    enter(palette[3]);
    click(palette[3]);
    EXPECT_FALSE(swatch->showPopover());
    EXPECT_EQ(vm->annotations()[0].colorHex, "#34C759");
    EXPECT_EQ(vm->stylePopoverCount(), 0);
    // The arrow is #34C759 before this count and #ff9500 after it: undoSteps undoes as it counts,
    // so the check of the new colour has to come first.
    EXPECT_EQ(EditorViewModelTestSupport::undoSteps(*vm), 1);
    EXPECT_EQ(vm->annotations()[0].colorHex, "#ff9500");
}

TEST_F(ColorSwatchTest, TheScreenPickerClosesThePopoverAndAppliesOnlyAPickedColour)
{
    std::function<void(std::optional<QColor>)> answer;
    QPointer<QWindow> popoverWindow;
    // Unset until the sampler runs, which keeps "never asked" apart from "not on screen" in the
    // comparison with false below.
    std::optional<bool> popoverOnScreenAtGrab;
    EditorColorSwatch::setScreenSampler([&](QWidget*, std::function<void(std::optional<QColor>)> done) {
        popoverOnScreenAtGrab = popoverWindow && popoverWindow->isExposed();
        answer = done;
    });
    vm->setColorHex(QStringLiteral("#123456"));
    open();
    popoverWindow = swatch->popover()->windowHandle();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popoverWindow));
    QTest::mouseClick(swatch->popover()->findChild<QPushButton*>(QStringLiteral("screenPicker")), Qt::LeftButton);
    EXPECT_FALSE(swatch->showPopover());
    // The screen is grabbed only once the window system has taken the popover's window off it,
    // which it says through the event loop: not straight from the click.
    EXPECT_FALSE(answer);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return bool(answer); }));
    EXPECT_EQ(popoverOnScreenAtGrab, false);
    answer(std::nullopt);
    QApplication::processEvents();
    EXPECT_EQ(vm->colorHex(), "#123456");

    // Emptied so that the second wait can't be satisfied by the first round's callback.
    answer = nullptr;
    open();
    QTest::mouseClick(swatch->popover()->findChild<QPushButton*>(QStringLiteral("screenPicker")), Qt::LeftButton);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return bool(answer); }));
    // 10, 20 and 30 are 0A, 14 and 1E in hex; the alpha of 100 is dropped.
    answer(QColor(10, 20, 30, 100));
    QApplication::processEvents();
    EXPECT_EQ(vm->colorHex(), "#0A141E") << "picked colours land opaque";
    // The sampler belongs to the class and refers to this test's locals, so it is taken out before
    // they go.
    EditorColorSwatch::setScreenSampler(nullptr);
}

TEST_F(ColorSwatchTest, ADraggedFavouriteReordersTheStoredListAsItPassesAndStaysDimUntilShownAgain)
{
    EditorSwatchFavorites::write(store(), {"#000001", "#000002", "#000003"});
    open();
    swatch->beginDrag("#000001");
    swatch->dragOver("#000002");
    EXPECT_EQ(stored(), QStringList({"#000002", "#000001", "#000003"})) << "stored before the drop";
    EXPECT_EQ(swatch->draggingSwatch(), QStringLiteral("#000001"));
    swatch->setShowPopover(false); // dropped somewhere else
    open();
    // Opening again forgets the drag but keeps the order it had already stored.
    EXPECT_EQ(swatch->draggingSwatch(), std::nullopt);
    EXPECT_EQ(swatch->savedSwatches(), QStringList({"#000002", "#000001", "#000003"}));
}

} // namespace
