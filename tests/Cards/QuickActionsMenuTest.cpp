/*
 * Checks the context menu of a card: its items, when they are enabled, what choosing them does and
 * how an open menu holds the countdowns of the whole pile. A test shows a card, asks that card's
 * actions for its menu and then pops it up, closes it or triggers an item directly. Opening stops
 * the countdowns and closing starts them again, unless the pointer is still over the pile. Time
 * comes from the rig's manual clock, while the fake workspace decides whether mail and other
 * applications are available.
 */
#include "CardTestSupport.h"

#include "Platform/Fake/FakeWorkspace.h"
#include "QuickAccess/Cards/CardQuickActionsMenu.h"
#include "QuickAccess/Cards/ClosureMenuItem.h"

#include <QAction>
#include <QMenu>

namespace {

using Application = Platform::Workspace::Application;

struct QuickActionsMenuTest : CardControllerTest {
    void SetUp() override
    {
        rig.reduceMotion = true;
        // Deadlines below are compared with in(5), which relies on this duration.
        CardRig::setDuration(5);
        CardControllerTest::SetUp();
    }
    static Platform::Fake::FakeWorkspace& workspace() { return Platform::services().get<Platform::Fake::FakeWorkspace>(); }
    // The card must still be shown: for a removed one card(id) is null, and it is dereferenced
    // here. The menu itself may be null, so tests that depend on it check first.
    QMenu* menuOf(const QUuid& id) { return card(id)->actions.contextMenu(); }
    static QAction* item(QMenu& menu, const QString& title)
    {
        // Matches the whole visible text. A missing title is recorded as a failure without ending
        // the test, and the result is then null.
        for (QAction* a : menu.actions()) {
            if (a->text() == title)
                return a;
        }
        ADD_FAILURE() << "no item " << title.toStdString();
        return nullptr;
    }
    // Shows the menu at a screen point and closes it without choosing.
    static void openAndDismiss(QMenu& menu)
    {
        menu.popup(QPoint(100, 100));
        menu.close();
    }
    static Application app(const QString& name) { return {name + QStringLiteral(".desktop"), name, {}, false}; }
};

TEST_F(QuickActionsMenuTest, FourGroupsOfItemsInOrderWithoutKeysWithSymbolsOnTheFirstGroup)
{
    const QUuid id = show();
    QMenu* menu = menuOf(id);
    ASSERT_NE(menu, nullptr);
    QStringList titles;
    for (const QAction* a : menu->actions()) {
        titles.append(a->isSeparator() ? QStringLiteral("|") : a->text());
        EXPECT_TRUE(a->shortcut().isEmpty()) << a->text().toStdString();
        const bool symbol = !a->icon().isNull();
        // The title has just been appended, so sizes 1 to 4 are the first four items, up to Rotate
        // Right. The separator after them is the fifth entry and must have no symbol.
        const bool firstGroup = titles.size() <= 4;
        EXPECT_EQ(symbol, firstGroup) << a->text().toStdString();
    }
    EXPECT_EQ(titles, (QStringList{"Edit", "Pin to Screen", "Rotate Left", "Rotate Right", "|", "Peek", "|",
                                   "Show in Folder", "Open With", QStringLiteral("Open in Mail\u2026"), "|",
                                   "Temporarily Hide", "Close"}));
}

TEST_F(QuickActionsMenuTest, EnabledRules)
{
    struct Case {
        const char* what;
        bool editing;
        bool mail;
        bool applications;
        bool rotations, mailItem, openWith;
    } cases[] = {
        {"plain card", false, true, true, true, true, true},
        {"open in the editor", true, true, true, false, true, true},
        {"no mail composer", false, false, true, true, false, true},
        {"no application for the type", false, true, false, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The workspace and the editing state are set before the menu is requested, so that the
        // menu is built from this case's values.
        workspace().setMailWithAttachment(c.mail);
        workspace().setApplications(QStringLiteral("image/png"), c.applications ? QList{app("Viewer")} : QList<Application>{});
        const QUuid id = show();
        controller->setCardEditing(id, c.editing);
        QMenu* menu = menuOf(id);
        ASSERT_NE(menu, nullptr);
        for (const QAction* a : menu->actions()) {
            if (a->isSeparator())
                continue;
            // Items not named below must be enabled in every case, so a rule that disables too
            // much is caught as well.
            bool expected = true;
            if (a->text().startsWith(QStringLiteral("Rotate")))
                expected = c.rotations;
            else if (a->text().startsWith(QStringLiteral("Open in Mail")))
                expected = c.mailItem;
            else if (a->text() == QStringLiteral("Open With"))
                expected = c.openWith;
            EXPECT_EQ(a->isEnabled(), expected) << a->text().toStdString();
        }
        // Each case ends with its card removed, so the next one starts without it.
        controller->remove(id);
    }
}

TEST_F(QuickActionsMenuTest, TheOpenMenuHoldsThePilesCountdownsAndClosingAwayFromThePileRestartsThemInFull)
{
    const QUuid first = show();
    // The cards start 2 s apart, so the first has 3 s left when the menu opens and the second all
    // 5.
    rig.clock->advance(2);
    const QUuid second = show();
    QMenu* menu = menuOf(first);
    menu->popup(QPoint(100, 100));
    EXPECT_EQ(deadline(first), std::nullopt);
    EXPECT_EQ(deadline(second), std::nullopt);
    EXPECT_EQ(card(second)->countdownTotal, 0);
    // Ten seconds is past both original deadlines, so a countdown still running would have removed
    // the cards.
    rig.clock->advance(10);
    ASSERT_NE(card(first), nullptr) << "nothing counts down while the menu is open";

    menu->close();
    // Both get a full 5 s again, not the 3 s the first card had left.
    EXPECT_EQ(deadline(first), in(5));
    EXPECT_EQ(deadline(second), in(5));
}

TEST_F(QuickActionsMenuTest, ClosingWithThePointerOverThePileKeepsTheCountdownsHeldUntilItLeaves)
{
    const QUuid id = show();
    QMenu* menu = menuOf(id);
    menu->popup(QPoint(100, 100));
    // The pointer comes over the card while the menu is still open, so at closing the hover takes
    // over from the menu in holding the countdown.
    rig.pointAt(middleOf(id));
    menu->close();
    EXPECT_EQ(deadline(id), std::nullopt);
    rig.pointAt(Platform::Point(700, 450));
    EXPECT_EQ(deadline(id), in(5)) << "leaving the pile re-arms it";
}

TEST_F(QuickActionsMenuTest, DismissingRunsOpenAndCloseOnceAndNoHandler)
{
    int opened = 0, closed = 0, ran = 0;
    auto* menu = new CardQuickActionsMenu([&] { ++opened; }, [&] { ++closed; }, nullptr);
    menu->addAction(new ClosureMenuItem(QStringLiteral("Item"), std::nullopt, true, [&] { ++ran; }, menu));
    // The menu has no parent and the test does not delete it, so the watch shows whether it
    // deletes itself.
    QPointer<QMenu> watch(menu);
    openAndDismiss(*menu);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(ran, 0);
    // No event loop runs here, so the pending deletion has to be delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watch.isNull()) << "a closed menu goes";
}

TEST_F(QuickActionsMenuTest, ChoosingCloseLetsThePilesOtherCardsCountDownAgainInEitherOrder)
{
    // Choosing an item can reach the code in two orders, hide then trigger or trigger then hide.
    // In both the closed card must not leave the rest of its pile held.
    for (const bool hiddenFirst : {true, false}) {
        SCOPED_TRACE(hiddenFirst ? "the menu hides before the item runs" : "the item runs while the menu shows");
        const QUuid other = show();
        const QUuid id = show();
        QMenu* menu = menuOf(id);
        menu->popup(QPoint(100, 100));
        // Looked up before the menu hides; a closed menu is deleted by a later event, so the item
        // can still be triggered.
        QAction* close = item(*menu, QStringLiteral("Close"));
        if (hiddenFirst)
            menu->hide();
        close->trigger();
        EXPECT_EQ(card(id), nullptr);
        EXPECT_EQ(deadline(other), in(5));
        controller->remove(other);
    }
}

TEST_F(QuickActionsMenuTest, ChoosingEachItem)
{
    // Each check reads the state that its item should have changed, through the rig or the
    // controller.
    struct Case {
        const char* title;
        std::function<bool(QuickActionsMenuTest&, const QUuid&)> happened;
    } cases[] = {
        {"Edit", [](auto& t, const QUuid& id) { return t.rig.editors.opened.size() == 1 && t.rig.editors.opened[0].key == id; }},
        {"Pin to Screen", [](auto& t, const QUuid&) { return t.rig.pinned.size() == 1; }},
        {"Peek",
         [](auto& t, const QUuid& id) { return t.rig.peek.isShowing() && t.controller->peekingCardID() == id; }},
        {"Temporarily Hide", [](auto& t, const QUuid&) { return t.controller->columnsHidden(); }},
        {"Close", [](auto& t, const QUuid& id) { return t.card(id) == nullptr; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // The old controller goes first, so nothing it does while ending lands in the lists
        // cleared below. A fresh one matters too: hidden columns or a peek from one case would
        // spoil the next, and the checks for Edit and Pin expect exactly one entry.
        controller.reset();
        rig.editors.opened.clear();
        rig.pinned.clear();
        controller = std::make_unique<QuickAccessController>(rig.environment());
        const QUuid id = show();
        QMenu* menu = menuOf(id);
        item(*menu, QString::fromLatin1(c.title))->trigger();
        // Lets delayed steps run, yet stays well within the 5 s countdown.
        rig.clock->advance(1);
        EXPECT_TRUE(c.happened(*this, id));
    }
}

TEST_F(QuickActionsMenuTest, NoMenuForACardNoPileHolds)
{
    const QUuid id = show();
    // Fetched before the removal, because card(id) gives null afterwards.
    const auto gone = card(id);
    controller->remove(id);
    EXPECT_EQ(gone->actions.contextMenu(), nullptr);
}

} // namespace
