/*
 * Builds the menus as lists of CommandEntry values, then turns such a list into the actions of a
 * QMenu. Constant tables and small builders supply titles, symbols, chords and callbacks; fill()
 * is the one step here that creates Qt actions. Callbacks that go through CommandTargets::shared()
 * look their target up on the click, so a target may be set or replaced after the menu was filled.
 * Chords and the enabled state are read while the list is built, so a change in either shows only
 * after the menu is filled again.
 */
#include "App/AppCommands.h"

#include "App/CommandTargets.h"
#include "DesignSystem/MenuGlyph.h"
#include "Models/HotkeyAction.h"
#include "Settings/HotkeyChords.h"
#include "Utilities/AuthConfig.h"
#include "Utilities/FeedbackComposer.h"

#include <QMenu>

namespace {

// Both pointers refer to string literals, so an item can be copied freely. captureEntry() reads
// the title as UTF-8 but the symbol as Latin-1.
struct CaptureItem {
    HotkeyAction action;
    const char* title;
    const char* symbol;
};

// The Capture menu's groups, in menu order (not the registration order of the actions).
constexpr CaptureItem captureGroups[][3] = {
    {{HotkeyAction::area, "Capture Area", "rectangle.dashed"},
     {HotkeyAction::fullScreen, "Capture Full Screen", "display"},
     {HotkeyAction::window, "Capture Window", "macwindow"}},
    {{HotkeyAction::extractText, "Extract Text", "text.viewfinder"},
     {HotkeyAction::selfTimer, "Capture with Self-Timer", "timer"},
     {HotkeyAction::lastArea, "Capture Last Area", "arrow.counterclockwise"}},
};
// Kept out of captureGroups because the rows there are three wide: a row of two would be padded
// with a zeroed item whose title is null.
constexpr CaptureItem historyGroup[] = {
    {HotkeyAction::reopenClosedCapture, "Reopen Closed Capture", "arrow.uturn.backward"},
    {HotkeyAction::history, "Recent Captures", "clock.arrow.circlepath"},
};

CommandEntry captureEntry(const CaptureItem& item, const Platform::DefaultsStore& defaults, bool enabled)
{
    CommandEntry entry;
    entry.title = QString::fromUtf8(item.title);
    entry.symbol = QString::fromLatin1(item.symbol);
    // An action without a chord leaves the optional shortcut unset, and fill() then gives the menu
    // item none.
    if (const auto combo = hotkeyCombo(item.action, defaults))
        entry.shortcut = combo->keyboardShortcut();
    entry.enabled = enabled;
    entry.action = [action = item.action] {
        if (const auto& perform = CommandTargets::shared().perform)
            perform(action);
    };
    return entry;
}

CommandEntry plainEntry(const char* title, std::function<void()> action)
{
    CommandEntry entry;
    entry.title = QString::fromUtf8(title);
    entry.action = std::move(action);
    return entry;
}

CommandEntry webPageEntry(const char* title, const char* path)
{
    return plainEntry(title, [page = QString::fromLatin1(path)] { AuthConfig::openWebPage(page); });
}

} // namespace

QList<CommandEntry> AppCommands::applicationMenu()
{
    return {
        plainEntry("Check for Updates\u2026",
                   [] {
                       if (const auto& check = CommandTargets::shared().checkForUpdates)
                           check();
                   }),
        settingsItem(),
        CommandEntry::separator(),
        quitItem(),
    };
}

QList<CommandEntry> AppCommands::captureMenu(const Platform::DefaultsStore& defaults)
{
    const auto& canCapture = CommandTargets::shared().canCapture;
    // With no canCapture target the items stay enabled. The question is asked once, so all items
    // of one list agree.
    const bool enabled = !canCapture || canCapture();
    QList<CommandEntry> entries;
    for (const auto& group : captureGroups) {
        for (const CaptureItem& item : group)
            entries.append(captureEntry(item, defaults, enabled));
        // The separator also follows the last group, where it divides it from the history items: 3
        // + 1 + 3 + 1 + 2 makes ten entries.
        entries.append(CommandEntry::separator());
    }
    for (const CaptureItem& item : historyGroup)
        entries.append(captureEntry(item, defaults, enabled));
    return entries;
}

QList<CommandEntry> AppCommands::helpMenu()
{
    return {
        webPageEntry("Morvex Help", "/features"),
        CommandEntry::separator(),
        plainEntry("Contact Support\u2026", [] { FeedbackComposer::open(); }),
        CommandEntry::separator(),
        webPageEntry("Privacy Policy", "/privacy"),
        webPageEntry("Terms of Service", "/terms"),
    };
}

CommandEntry AppCommands::settingsItem()
{
    CommandEntry entry = plainEntry("Settings\u2026", [] {
        if (const auto& show = CommandTargets::shared().showHome)
            show();
    });
    entry.symbol = QStringLiteral("gearshape");
    entry.shortcut = QKeySequence(Qt::CTRL | Qt::Key_Comma);
    return entry;
}

CommandEntry AppCommands::quitItem()
{
    CommandEntry entry = plainEntry("Quit Morvex", [] {
        if (const auto& quit = CommandTargets::shared().quit)
            quit();
    });
    entry.symbol = QStringLiteral("xmark.square");
    entry.shortcut = QKeySequence(Qt::CTRL | Qt::Key_Q);
    return entry;
}

void AppCommands::fill(QMenu& menu, const QList<CommandEntry>& entries, bool withImages)
{
    menu.clear(); // the menu owns its actions and deletes them here
    for (const CommandEntry& entry : entries) {
        if (entry.isSeparator()) {
            menu.addSeparator();
            continue;
        }
        QAction* action = menu.addAction(entry.title);
        if (withImages)
            action->setIcon(MenuGlyph::icon(entry.symbol));
        // Shortcut and checked are optionals: unset means the action keeps Qt's default, while a
        // checked value of false still makes the item checkable, just without its tick.
        if (entry.shortcut)
            action->setShortcut(*entry.shortcut);
        action->setEnabled(entry.enabled);
        if (entry.checked) {
            action->setCheckable(true);
            action->setChecked(*entry.checked);
        }
        // The callback is copied, so the list may be gone by the time of the click. With the
        // action as both sender and context, the connection ends when menu.clear() deletes it.
        QObject::connect(action, &QAction::triggered, action, [run = entry.action] {
            if (run)
                run();
        });
    }
}
