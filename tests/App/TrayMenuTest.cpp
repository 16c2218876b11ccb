/*
 * Builds the tray menu, and in some tests the main menu bar, around a GlobalHotkeyManager and
 * checks their items, chords and effects. Triggered items report into the fixture's calls list, or
 * into callbacks the test installs in CommandTargets and HotkeyActionPerformer. Chord changes
 * follow a fixed path: write the combo to the defaults, then unregister and register the hot keys,
 * and only then read the menus. The last test needs no menu and checks the choice of screen edge
 * from plain rectangles.
 */
#include "App/TrayMenu.h"

#include "App/AppMenuBar.h"
#include "App/Services/GlobalHotkeyManager.h"
#include "CommandFixture.h"
#include "Models/HotkeyAction.h"
#include "Settings/HotkeyChords.h"

#include <QMenu>
#include <QSystemTrayIcon>

namespace {

using TrayMenuTest = CommandFixture;

// The whole menu in order, with "-" for a separator. Tests compare against the complete list, so
// an added, moved or lost item or separator fails them.
const QStringList trayTitles = {
    "Capture Area", "Capture Full Screen", "Capture Window", "-",
    "Extract Text", "Capture with Self-Timer", "Capture Last Area", "-",
    "Reopen Closed Capture", "Recent Captures", "-",
    "Settings\u2026", "-",
    "Quit Morvex",
};

// Finds the first item with exactly this title. When there is none, the failure names the title
// and the result is null.
QAction* actionTitled(const QMenu& menu, const QString& title)
{
    for (QAction* action : menu.actions()) {
        if (action->text() == title)
            return action;
    }
    ADD_FAILURE() << "no item " << title.toStdString();
    return nullptr;
}

TEST_F(TrayMenuTest, ListsEveryActionThenSettingsAndQuitInTheirGroups)
{
    GlobalHotkeyManager hotkeys;
    TrayMenu tray(hotkeys);
    EXPECT_EQ(titles(tray.menu().actions()), trayTitles);
    EXPECT_EQ(tray.icon().contextMenu(), &tray.menu());
    EXPECT_FALSE(tray.icon().icon().isNull());
    for (const QAction* action : tray.menu().actions())
        EXPECT_TRUE(action->isSeparator() || !action->icon().isNull()) << action->text().toStdString();

    QAction* settings = actionTitled(tray.menu(), "Settings\u2026");
    QAction* quit = actionTitled(tray.menu(), "Quit Morvex");
    // Both pointers are used directly below, so a missing item must end the test here.
    ASSERT_TRUE(settings && quit);
    EXPECT_EQ(settings->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Comma));
    EXPECT_EQ(quit->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    settings->trigger();
    quit->trigger();
    actionTitled(tray.menu(), "Capture with Self-Timer")->trigger();
    // One comparison covers which command each item runs, that it runs once, and that the calls
    // come in the order of the triggers.
    EXPECT_EQ(calls, (QStringList{"home", "quit", "capture timed"}));
}

TEST_F(TrayMenuTest, WithoutCaptureAccessSettingsAndQuitStayEnabled)
{
    // Access is taken away before the menu is built, so the items are created in the disabled
    // state.
    access = false;
    GlobalHotkeyManager hotkeys;
    TrayMenu tray(hotkeys);
    for (const QAction* action : tray.menu().actions()) {
        if (action->isSeparator())
            continue;
        const bool always = action->text() == "Settings\u2026" || action->text() == "Quit Morvex";
        // Compares in both directions: the two named items must be enabled, and every other item
        // that is not a separator must be disabled.
        EXPECT_EQ(action->isEnabled(), always) << action->text().toStdString();
    }
}

TEST_F(TrayMenuTest, MenusFollowAChordChangeWhenTheHotKeysAreRegisteredAgain)
{
    GlobalHotkeyManager hotkeys;
    TrayMenu tray(hotkeys);
    AppMenuBar bar(hotkeys);
    // Looks both items up again on each call, so no QAction pointer is kept across a registration
    // that may rebuild the menus.
    const auto areaChord = [&] {
        return std::pair{actionTitled(tray.menu(), "Capture Area")->shortcut(),
                         actionTitled(bar.captureMenu(), "Capture Area")->shortcut()};
    };
    const QKeySequence registered(Qt::CTRL | Qt::SHIFT | Qt::Key_4);
    EXPECT_EQ(areaChord(), std::pair(registered, registered));

    // A written chord shows only once the hot keys have been registered again.
    setHotkeyCombo(HotkeyAction::area, KeyCombo{0, KeyCombo::control}, defaults());
    EXPECT_EQ(areaChord(), std::pair(registered, registered));
    // Registering again is what makes the menus read the stored chords. Until this point both
    // still show Ctrl+Shift+4.
    hotkeys.unregisterAll();
    hotkeys.registerAll();
    // Key code 0 is the A key, and the control modifier of a KeyCombo comes out as Qt's Meta, so
    // the combo written above reads Meta+A.
    const QKeySequence recorded(Qt::META | Qt::Key_A);
    EXPECT_EQ(areaChord(), std::pair(recorded, recorded));

    // Storing no combo takes the chord away. The item itself stays, with an empty key sequence, as
    // the title list below confirms.
    setHotkeyCombo(HotkeyAction::area, std::nullopt, defaults());
    hotkeys.unregisterAll();
    hotkeys.registerAll();
    EXPECT_EQ(areaChord(), std::pair(QKeySequence(), QKeySequence()));
    EXPECT_EQ(titles(tray.menu().actions()), trayTitles);
}

TEST_F(TrayMenuTest, AnItemThatReRegistersTheHotKeysRebuildsTheMenuSafely)
{
    GlobalHotkeyManager hotkeys;
    TrayMenu tray(hotkeys);
    // The callback registers the hot keys again while the Settings item is still inside its own
    // trigger. The rebuild must not destroy that running action under the call, and the menu has
    // to be complete and show the new chord once trigger() returns.
    CommandTargets::shared().showHome = [&] {
        setHotkeyCombo(HotkeyAction::area, KeyCombo{0, KeyCombo::control}, defaults());
        hotkeys.unregisterAll();
        hotkeys.registerAll();
    };
    actionTitled(tray.menu(), "Settings…")->trigger();
    EXPECT_EQ(titles(tray.menu().actions()), trayTitles);
    EXPECT_EQ(actionTitled(tray.menu(), "Capture Area")->shortcut(), QKeySequence(Qt::META | Qt::Key_A));
}

TEST_F(TrayMenuTest, RecentCapturesTwiceOpensThenClosesTheHistoryStrip)
{
    bool open = false;
    QStringList strip;
    // The toggle keeps the open state on the test's side, so each trigger must call it exactly
    // once: the first records "present", the second "dismiss animated".
    HotkeyActionPerformer::setHistoryStripToggle([&] {
        strip << (open ? QStringLiteral("dismiss animated") : QStringLiteral("present"));
        open = !open;
    });
    GlobalHotkeyManager hotkeys;
    TrayMenu tray(hotkeys);
    actionTitled(tray.menu(), "Recent Captures")->trigger();
    actionTitled(tray.menu(), "Recent Captures")->trigger();
    EXPECT_EQ(strip, (QStringList{"present", "dismiss animated"}));
}

TEST_F(TrayMenuTest, TheOpenEditorWindowsComeFirstEachTimeTheMenuOpens)
{
    QList<CommandEntry> windows;
    // The callback reads the local list by reference, so filling the list later changes what the
    // menu gets when it asks again.
    CommandTargets::shared().openWindows = [&] { return windows; };
    GlobalHotkeyManager hotkeys;
    TrayMenu tray(hotkeys);
    EXPECT_EQ(titles(tray.menu().actions()), trayTitles) << "no editor open: no section";

    CommandEntry cat;
    cat.title = QStringLiteral("cat.png");
    cat.checked = false;
    cat.action = [this] { calls << QStringLiteral("cat forward"); };
    // Copied from cat, so title, check mark and action all have to be replaced to tell the two
    // entries apart.
    CommandEntry shot = cat;
    shot.title = QStringLiteral("Screenshot 2026-03-02 at 10.00.00");
    shot.checked = true;
    shot.action = [this] { calls << QStringLiteral("shot forward"); };
    windows = {cat, shot};
    // Emitted by hand in place of opening the menu. The window list has no change signal here, so
    // this is the moment at which the section is brought up to date.
    emit tray.menu().aboutToShow();
    EXPECT_EQ(titles(tray.menu().actions()),
              QStringList({"cat.png", "Screenshot 2026-03-02 at 10.00.00", "-"}) + trayTitles);
    EXPECT_FALSE(actionTitled(tray.menu(), "cat.png")->isChecked());
    EXPECT_TRUE(actionTitled(tray.menu(), "Screenshot 2026-03-02 at 10.00.00")->isChecked());
    actionTitled(tray.menu(), "cat.png")->trigger();
    // Only the triggered window's action may run. An entry wired to the wrong window would record
    // "shot forward" instead.
    EXPECT_EQ(calls, QStringList{"cat forward"});
}

TEST_F(TrayMenuTest, MainMenuBarHasTheApplicationCaptureAndHelpMenus)
{
    GlobalHotkeyManager hotkeys;
    AppMenuBar bar(hotkeys);
    QStringList menus;
    for (const QAction* action : bar.actions())
        menus << action->text();
    EXPECT_EQ(menus, (QStringList{"Morvex", "Capture", "Help"}));
    // As many entries as trayTitles has up to Recent Captures: eight commands and two separators.
    EXPECT_EQ(bar.captureMenu().actions().size(), 10);
    for (const QAction* action : bar.captureMenu().actions())
        EXPECT_TRUE(action->icon().isNull()) << action->text().toStdString(); // the main menu shows titles alone
    EXPECT_EQ(titles(bar.helpMenu().actions()).first(), "Morvex Help");
    EXPECT_EQ(titles(bar.applicationMenu().actions()).first(), "Check for Updates\u2026");
}

} // namespace

namespace {

// The cases follow an order of precedence. An icon on this screen decides first: y 776 of 800 is
// near the bottom, y 2 near the top. Otherwise the space missing from the available area tells
// where the panel is: a height of 770 starting at 0 leaves 30 pixels at the bottom, while a start
// at 28 leaves them at the top. With neither, the answer is the top edge.
TEST(TrayMenuEdge, IsWhereTheIconSitsElseWhereThePanelKeepsItsRoom)
{
    const QRect screen(0, 0, 1280, 800);
    const struct {
        const char* name;
        QRect icon;
        QRect available;
        Qt::Edge edge;
    } cases[] = {
        {"icon in a bottom panel", QRect(1200, 776, 24, 24), QRect(0, 0, 1280, 770), Qt::BottomEdge},
        {"icon in a top panel", QRect(1200, 2, 24, 24), QRect(0, 30, 1280, 770), Qt::TopEdge},
        {"the icon decides over the room kept", QRect(1200, 776, 24, 24), QRect(0, 30, 1280, 770), Qt::BottomEdge},
        {"no icon place, a panel at the bottom", QRect(), QRect(0, 0, 1280, 770), Qt::BottomEdge},
        {"no icon place, a panel at the top", QRect(), QRect(0, 28, 1280, 772), Qt::TopEdge},
        {"nothing known", QRect(), screen, Qt::TopEdge},
        {"an icon off this screen", QRect(2000, 776, 24, 24), QRect(0, 0, 1280, 770), Qt::BottomEdge},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An icon at x 2000 lies outside the 1280 pixel wide screen, so that case must fall
        // through to the available area and not count as a known place.
        EXPECT_EQ(TrayMenu::edgeFor(c.icon, screen, c.available), c.edge);
    }
}

} // namespace
