// The settings window's content offscreen: the sidebar, the remembered page, the update card
// and what the view clears when it goes.

#include "SettingsFixture.h"

#include "Settings/HotkeyChords.h"
#include "Settings/PreferenceKeys.h"
#include "Settings/Pages/GeneralSettings.h"
#include "Settings/Pages/HistorySettings.h"
#include "Settings/Pages/SettingsSidebar.h"
#include "Settings/Pages/SettingsView.h"
#include "Settings/Pages/SidebarItem.h"
#include "Settings/Pages/SidebarUpdateCard.h"
#include "common/TestSupport.h"

#include <QLabel>

namespace K = PreferenceKeys;

namespace {

class SettingsViewTest : public SettingsFixture {
protected:
    void startWithUpdate(const QString& version)
    {
        // Automatic checks are switched off before the start, so the find reported here is the
        // only one the manager hears of.
        updater().checksAutomatically = false;
        updates->start();
        emit updater().didFindValidUpdate(version);
    }
};

TEST_F(SettingsViewTest, SidebarSwitchesPagesAndRemembersTheChoice)
{
    SettingsView view(env);
    view.resize(1080, 668);
    view.show();
    EXPECT_EQ(view.selectedTab(), SettingsTab::general);
    // Opening the view only shows the default page; nothing is stored until a page is chosen.
    EXPECT_FALSE(defaults().isStored(K::settingsSelectedTab));

    // General is shown at first, so it comes last: each row then makes a real change of page. A
    // null pageName skips the check of the page's object name.
    const struct {
        SettingsTab tab;
        const char* title;
        const char* pageName;
    } cases[] = {
        {SettingsTab::history, "History", "historySettings"},
        {SettingsTab::capture, "Capture", "captureSettings"},
        {SettingsTab::appearance, "Appearance", "appearanceSettings"},
        {SettingsTab::shortcuts, "Shortcuts", nullptr},
        {SettingsTab::general, "General", "generalSettings"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        SidebarItem* item = view.sidebar().item(c.tab);
        ASSERT_TRUE(item);
        // The empty part of the row, right of its title, takes the click too.
        Gestures::click(*item, QPoint(item->width() - 6, item->height() / 2));
        EXPECT_EQ(defaults().string(K::settingsSelectedTab), rawValue(c.tab));
        EXPECT_EQ(view.pageTitle().text(), QString::fromLatin1(c.title));
        EXPECT_TRUE(item->isSelected());
        // Exactly one row may be selected, so the row left behind has to lose its mark.
        for (const SettingsTab other : allCases<SettingsTab>())
            EXPECT_EQ(view.sidebar().item(other)->isSelected(), other == c.tab);
        if (c.pageName) {
            EXPECT_EQ(view.page()->objectName(), QString::fromLatin1(c.pageName));
        }
    }

    // A new view opens on the page chosen last.
    defaults().set(K::settingsSelectedTab, QStringLiteral("history"));
    // The first view is still alive; the stored name was written straight to the defaults, so the
    // new view can only know it by reading them as it is built.
    SettingsView reopened(env);
    EXPECT_EQ(reopened.pageTitle().text(), "History");
    EXPECT_TRUE(qobject_cast<HistorySettings*>(reopened.page()));
}

TEST_F(SettingsViewTest, AStoredNameOfNoPageShowsGeneralAndStaysUntilAClick)
{
    // Matching is exact: "General" differs from the stored form "general" only by its capital and
    // still counts as unknown.
    for (const char* stored : {"advanced", "General", ""}) {
        SCOPED_TRACE(stored);
        defaults().set(K::settingsSelectedTab, QString::fromLatin1(stored));
        SettingsView view(env);
        EXPECT_EQ(view.selectedTab(), SettingsTab::general);
        EXPECT_EQ(view.pageTitle().text(), "General");
        EXPECT_TRUE(qobject_cast<GeneralSettings*>(view.page()));
        EXPECT_TRUE(view.sidebar().item(SettingsTab::general)->isSelected());
        EXPECT_EQ(defaults().string(K::settingsSelectedTab), QString::fromLatin1(stored));
        // General is on show already, yet choosing it must still replace the unknown name in the
        // store.
        view.select(SettingsTab::general);
        EXPECT_EQ(defaults().string(K::settingsSelectedTab), "general");
    }
}

TEST_F(SettingsViewTest, UpdateCardShowsUntilIgnoredAndComesBackForAnotherVersion)
{
    SettingsView view(env);
    EXPECT_FALSE(view.sidebar().showsUpdate());
    startWithUpdate(QStringLiteral("2.0"));
    ASSERT_TRUE(view.sidebar().updateCard());
    EXPECT_EQ(view.sidebar().updateCard()->version(), "2.0");
    EXPECT_EQ(view.pendingUpdateVersion(), QStringLiteral("2.0"));

    Gestures::click(view.sidebar().updateCard()->ignoreButton());
    EXPECT_FALSE(view.sidebar().showsUpdate());
    EXPECT_EQ(updater().interactiveChecks, 0);
    // 2.0 was ignored, so hearing of it again brings no card, while 2.1 below does: what is
    // ignored is one version, not the card.
    emit updater().didFindValidUpdate(QStringLiteral("2.0"));
    EXPECT_FALSE(view.sidebar().showsUpdate()) << "the same version stays ignored";

    emit updater().didFindValidUpdate(QStringLiteral("2.1"));
    ASSERT_TRUE(view.sidebar().showsUpdate());
    EXPECT_EQ(view.sidebar().updateCard()->version(), "2.1");

    // Any other status takes the card away; a new view announces an ignored version again.
    emit updater().didNotFindUpdate();
    EXPECT_FALSE(view.sidebar().showsUpdate());
    emit updater().didFindValidUpdate(QStringLiteral("2.0"));
    // No signal follows this construction, so the new view has to take the pending 2.0 from the
    // manager's present status; the ignored version was remembered by the old view alone.
    SettingsView fresh(env);
    EXPECT_TRUE(fresh.sidebar().showsUpdate());
}

TEST_F(SettingsViewTest, UpdateOnTheCardStartsAStoppedUpdaterAndAlwaysChecks)
{
    SettingsView view(env);
    // Reported before the manager was started (so a check would otherwise do nothing).
    updater().checksAutomatically = false;
    // The manager listens from its construction in SetUp, so the find reaches the view although
    // start was not called.
    emit updater().didFindValidUpdate(QStringLiteral("3.0"));
    ASSERT_TRUE(view.sidebar().showsUpdate());
    ASSERT_FALSE(updates->isStarted());

    Gestures::click(view.sidebar().updateCard()->updateButton());
    EXPECT_TRUE(updates->isStarted());
    EXPECT_EQ(updater().starts, 1);
    EXPECT_EQ(updater().interactiveChecks, 1);
    EXPECT_FALSE(view.sidebar().showsUpdate());

    // Started already: only the check.
    emit updater().didFindValidUpdate(QStringLiteral("3.1"));
    Gestures::click(view.sidebar().updateCard()->updateButton());
    // The second click adds a check, from 1 to 2, but no start.
    EXPECT_EQ(updater().starts, 1);
    EXPECT_EQ(updater().interactiveChecks, 2);
}

TEST_F(SettingsViewTest, RevertMemoryIsEmptiedWhenTheViewGoes)
{
    // An entry with no chord still counts as a memory: it records that the action had none before.
    hotkeyRevertHistory()[HotkeyAction::area] = std::nullopt;
    {
        SettingsView view(env);
        view.show();
        hotkeyRevertHistory()[HotkeyAction::window] = KeyCombo{23, KeyCombo::command};
        view.hide(); // the window closing
        EXPECT_TRUE(hotkeyRevertHistory().empty());
        // Filled again after the hide, so that only the view's destruction can empty it.
        hotkeyRevertHistory()[HotkeyAction::window] = KeyCombo{23, KeyCombo::command};
    }
    EXPECT_TRUE(hotkeyRevertHistory().empty());
}

} // namespace
