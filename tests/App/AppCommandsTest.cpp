/*
 * Checks the menus that AppCommands builds: titles and order, the chords shown, which entries are
 * enabled and what running them does. The tests build a list of CommandEntry, look entries up by
 * title and run their actions, then compare the fixture's calls log or the URLs kept by the fake
 * workspace. Chords and access are changed first and the list is built afterwards, since an entry
 * carries the state from when it was built.
 */
#include "App/AppCommands.h"

#include "CommandFixture.h"
#include "Models/HotkeyAction.h"
#include "Platform/Fake/FakeWorkspace.h"
#include "Platform/Workspace.h"
#include "Settings/HotkeyChords.h"

#include <QMenu>
#include <QUrlQuery>

namespace {

using AppCommandsTest = CommandFixture;

// A separator is compared as "-". Both the entry list and the filled QMenu are held against this
// one list, so they cannot drift apart.
const QStringList captureTitles = {
    "Capture Area", "Capture Full Screen", "Capture Window", "-",
    "Extract Text", "Capture with Self-Timer", "Capture Last Area", "-",
    "Reopen Closed Capture", "Recent Captures",
};

std::shared_ptr<Platform::Fake::FakeWorkspace> workspace()
{
    // The cast gives null unless the registered Workspace is the fake one, so the fake has to be
    // in place before this is called.
    return std::dynamic_pointer_cast<Platform::Fake::FakeWorkspace>(Platform::services().find<Platform::Workspace>());
}

// Returns the first match as a reference into the caller's list, so that list has to stay alive as
// a named variable while the entry is used.
const CommandEntry& entryTitled(const QList<CommandEntry>& entries, const QString& title)
{
    const auto it = std::find_if(entries.begin(), entries.end(), [&](const CommandEntry& e) { return e.title == title; });
    EXPECT_NE(it, entries.end()) << title.toStdString();
    return *it;
}

TEST_F(AppCommandsTest, CaptureMenuRunsEachActionUnderItsRegisteredChord)
{
    const QList<CommandEntry> entries = AppCommands::captureMenu(defaults());
    ASSERT_EQ(titles(entries), captureTitles);

    const struct {
        const char* title;
        QKeySequence chord;
        const char* call;
    } cases[] = {
        {"Capture Area", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_4), "capture area"},
        {"Capture Full Screen", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_3), "capture fullScreen"},
        {"Capture Window", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_5), "capture window"},
        {"Extract Text", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_2), "capture ocrRegion"},
        {"Capture with Self-Timer", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_8), "capture timed"},
        {"Capture Last Area", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_6), "capture lastArea"},
        {"Reopen Closed Capture", QKeySequence(Qt::META | Qt::ALT | Qt::Key_Z), "reopen"},
        {"Recent Captures", QKeySequence(Qt::META | Qt::ALT | Qt::Key_R), "history"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        const CommandEntry& entry = entryTitled(entries, QString::fromUtf8(c.title));
        EXPECT_TRUE(entry.enabled);
        // Compared as an optional, so an entry with no chord fails here instead of passing for an
        // empty key sequence.
        EXPECT_EQ(entry.shortcut, std::optional<QKeySequence>(c.chord));
        calls.clear();
        entry.action();
        EXPECT_EQ(calls, QStringList{QString::fromUtf8(c.call)});
    }
}

TEST_F(AppCommandsTest, ClearedChordsAndKeysWithoutAnEquivalentLeaveTheItemWithoutOne)
{
    // The next lines set up three ways to end without a chord: a cleared combination, a key with
    // no equivalent in Qt, and a stored text that does not parse.
    setHotkeyCombo(HotkeyAction::history, std::nullopt, defaults());
    setHotkeyCombo(HotkeyAction::area, KeyCombo{76, KeyCombo::command}, defaults()); // keypad Enter
    defaults().set(hotkeyDefaultsKey(HotkeyAction::window), QStringLiteral("not a chord"));
    const QList<CommandEntry> entries = AppCommands::captureMenu(defaults());

    for (const char* title : {"Recent Captures", "Capture Area", "Capture Window"}) {
        const CommandEntry& entry = entryTitled(entries, QString::fromUtf8(title));
        EXPECT_FALSE(entry.shortcut) << title;
        EXPECT_TRUE(entry.enabled) << title;
    }
    entryTitled(entries, QStringLiteral("Recent Captures")).action();
    EXPECT_EQ(calls, QStringList{"history"});
}

TEST_F(AppCommandsTest, WithoutCaptureAccessOnlyTheCaptureItemsAreDisabled)
{
    access = false;
    // Reopening and history are disabled too, not just the entries that take a new picture.
    for (const CommandEntry& entry : AppCommands::captureMenu(defaults()))
        EXPECT_TRUE(entry.isSeparator() || !entry.enabled) << entry.title.toStdString();
    for (const auto& list : {AppCommands::applicationMenu(), AppCommands::helpMenu()}) {
        for (const CommandEntry& entry : list)
            EXPECT_TRUE(entry.isSeparator() || entry.enabled) << entry.title.toStdString();
    }
}

TEST_F(AppCommandsTest, ApplicationMenuChecksForUpdatesOnlyOnceTheUpdaterRuns)
{
    const QList<CommandEntry> entries = AppCommands::applicationMenu();
    EXPECT_EQ(titles(entries), (QStringList{"Check for Updates\u2026", "Settings\u2026", "-", "Quit Morvex"}));
    const CommandEntry& check = entryTitled(entries, QStringLiteral("Check for Updates\u2026"));
    EXPECT_FALSE(check.shortcut);
    check.action(); // no updater yet: nothing happens
    EXPECT_TRUE(calls.isEmpty());

    // The target is set after the list was built, yet the same entry then reaches it, so the
    // action looks it up when it runs.
    CommandTargets::shared().checkForUpdates = [this] { calls << QStringLiteral("check"); };
    check.action();
    const CommandEntry& settings = entryTitled(entries, QStringLiteral("Settings\u2026"));
    EXPECT_EQ(settings.shortcut, std::optional<QKeySequence>(QKeySequence(Qt::CTRL | Qt::Key_Comma)));
    settings.action();
    EXPECT_EQ(calls, (QStringList{"check", "home"}));
}

TEST_F(AppCommandsTest, HelpMenuOpensTheProductPagesAndTheFeedbackMessage)
{
    const QList<CommandEntry> entries = AppCommands::helpMenu();
    EXPECT_EQ(titles(entries),
              (QStringList{"Morvex Help", "-", "Contact Support\u2026", "-", "Privacy Policy", "Terms of Service"}));
    // Run in another order than the menu's: the opened URLs follow the order of the actions, while
    // the support message lands in the separate list of mails.
    for (const char* title : {"Morvex Help", "Privacy Policy", "Terms of Service", "Contact Support\u2026"})
        entryTitled(entries, QString::fromUtf8(title)).action();

    EXPECT_EQ(workspace()->openedUrls(),
              (QList<QUrl>{QUrl("https://morvex.app/features"), QUrl("https://morvex.app/privacy"),
                           QUrl("https://morvex.app/terms")}));
    const QList<QUrl> mails = workspace()->composedMails();
    ASSERT_EQ(mails.size(), 1);
    EXPECT_EQ(mails.front().scheme(), "mailto");
    EXPECT_EQ(mails.front().path(), "support@morvex.app");
    // Fully decoded, so a percent-encoded space in the mailto URL still compares as a plain one.
    EXPECT_EQ(QUrlQuery(mails.front()).queryItemValue("subject", QUrl::FullyDecoded), "Morvex Feedback");
}

TEST_F(AppCommandsTest, FilledMenuKeepsOrderStateAndChordsAndReplacesOldItems)
{
    access = false;
    QMenu menu;
    // Catches a fill that only appends: this title would then lead the list.
    menu.addAction(QStringLiteral("stale"));
    AppCommands::fill(menu, AppCommands::captureMenu(defaults()), false);
    const QList<QAction*> actions = menu.actions();
    ASSERT_EQ(titles(actions), captureTitles);
    EXPECT_FALSE(actions.front()->isEnabled());
    EXPECT_EQ(actions.front()->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_4));

    access = true;
    // A disabled QAction ignores trigger(), and the enabled state dates from when the list was
    // built, so the menu is filled anew. The actions taken earlier belong to the old contents and
    // are not used again.
    AppCommands::fill(menu, AppCommands::captureMenu(defaults()), false);
    menu.actions().front()->trigger();
    EXPECT_EQ(calls, QStringList{"capture area"});
}

} // namespace
