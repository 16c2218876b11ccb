// The History page over a history store in a private folder: its texts, its controls and the
// two questions that can delete captures.

#include "SettingsFixture.h"

#include "DesignSystem/FormButton.h"
#include "DesignSystem/PopUpButton.h"
#include "DesignSystem/ToggleSwitch.h"
#include "History/HistoryFiles.h"
#include "Settings/HotkeyChords.h"
#include "Settings/PreferenceKeys.h"
#include "Settings/Pages/HistorySettings.h"
#include "common/TestSupport.h"

#include <QDir>
#include <QLabel>

namespace K = PreferenceKeys;

namespace {

using HistorySettingsTest = SettingsFixture;

// These tests run a HistorySettings page against a real CaptureHistoryStore and read back its
// texts, its enabled states and the captures that survive. The fixture's confirmer plays the user:
// answer is its reply, asked records each question, and during runs while a question is open, so
// the history can change between the count and the deletion. The two questions treat such changes
// differently: turning off deletes whatever is unsaved once confirmed, clearing deletes only what
// was there when it asked. This helper reduces a store to a set of ids, so survivors compare
// without regard to order.
QSet<QUuid> ids(const CaptureHistoryStore& store)
{
    QSet<QUuid> out;
    for (const HistoryEntry& entry : store.entries())
        out.insert(entry.id);
    return out;
}

TEST_F(HistorySettingsTest, CountTextNamesEntriesWhileOnAndSavedOnesWhileOff)
{
    HistorySettings page(env);
    // Captures pile up from row to row: 0, then 1, then 2 with one saved, then 2 + 2 + 1 = 5 with
    // two saved. The on text counts every entry and the off text only the saved ones, with the
    // singular just for 1.
    const struct {
        int unsaved;
        int saved;
        const char* on;
        const char* off;
    } cases[] = {
        {0, 0, "0 in history", "0 saved captures kept"},
        {1, 0, "1 in history", "0 saved captures kept"},
        {0, 1, "2 in history", "1 saved capture kept"}, // adds to the entries above
        {2, 1, "5 in history", "2 saved captures kept"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.on);
        // The row before ended with the history off, so it is switched on again before captures
        // are added.
        defaults().set(K::historyEnabled, true);
        for (int i = 0; i < c.unsaved; ++i)
            addCapture(false);
        for (int i = 0; i < c.saved; ++i)
            addCapture(true);
        EXPECT_EQ(page.countText(), QString::fromLatin1(c.on));
        EXPECT_EQ(page.countLine().text(), QString::fromLatin1(c.on));
        // Written straight into the defaults so nothing is deleted.
        defaults().set(K::historyEnabled, false);
        EXPECT_EQ(page.countText(), QString::fromLatin1(c.off));
    }
}

TEST_F(HistorySettingsTest, HintNamesTheHistoryChordOrOnlyTheMenu)
{
    HistorySettings page(env);
    // Dereferenced without a check, so the history action must have a chord by default.
    const QString chord = hotkeyCombo(HotkeyAction::history, defaults())->displayLabel();
    EXPECT_EQ(page.historyHint(), QStringLiteral("Open the history with ") + chord + QStringLiteral(" or the tray menu’s “Recent Captures”."));
    EXPECT_TRUE(page.descriptionText().text().endsWith(page.historyHint()));
    EXPECT_EQ(page.showHistoryButton().detail(), chord);

    // Storing no chord while the page is open: the hint, the description that ends with it and the
    // button's detail all have to drop the old chord without the page being rebuilt.
    setHotkeyCombo(HotkeyAction::history, std::nullopt, defaults());
    EXPECT_EQ(page.historyHint(), "Open the history from the tray menu’s “Recent Captures”.");
    EXPECT_TRUE(page.descriptionText().text().endsWith(page.historyHint()));
    EXPECT_TRUE(page.showHistoryButton().detail().isEmpty());
}

TEST_F(HistorySettingsTest, ControlsWriteTheirKeysAndFollowTheHistory)
{
    HistorySettings page(env);
    Gestures::choose(page.retentionMenu(), 200);
    EXPECT_EQ(defaults().storedObject(K::historyRetentionCount), QVariant(qint64(200)));

    // Empty and on: Show History works, Clear does not.
    EXPECT_TRUE(page.showHistoryButton().isEnabled());
    // Clear needs at least one entry. Show needs the history on or an entry to show, which is why
    // it stays enabled here and is disabled only once the history is both off and empty.
    EXPECT_FALSE(page.clearHistoryButton().isEnabled());
    Gestures::click(page.showHistoryButton());
    EXPECT_EQ(historyPresented, 1);

    // Off with only a saved capture: at once, no question, and the saved one can be shown.
    addCapture(true);
    EXPECT_TRUE(page.clearHistoryButton().isEnabled());
    // One saved capture and no unsaved one means turning off would delete nothing, so the page
    // writes the key within the click.
    Gestures::click(page.historySwitch());
    EXPECT_EQ(defaults().storedObject(K::historyEnabled), QVariant(false));
    EXPECT_TRUE(confirmer->asked.empty());
    EXPECT_FALSE(page.historySwitch().isChecked());
    EXPECT_FALSE(page.retentionMenu().isEnabled());
    EXPECT_TRUE(page.showHistoryButton().isEnabled()) << "off with a saved capture";

    // The confirmer's answer is left as the fixture set it, which lets the deletion go ahead.
    Gestures::click(page.clearHistoryButton());
    EXPECT_TRUE(history->entries().empty());
    EXPECT_FALSE(page.showHistoryButton().isEnabled()) << "off and empty";
    EXPECT_FALSE(page.clearHistoryButton().isEnabled());

    Gestures::click(page.historySwitch());
    EXPECT_EQ(defaults().storedObject(K::historyEnabled), QVariant(true));
    EXPECT_TRUE(page.retentionMenu().isEnabled());
}

TEST_F(HistorySettingsTest, TurningOffWithUnsavedCapturesAsksAndCancelKeepsEverything)
{
    HistorySettings page(env);
    for (int i = 0; i < 3; ++i)
        addCapture(false);
    const QUuid saved = addCapture(true);
    confirmer->answer = false;

    Gestures::click(page.historySwitch());
    EXPECT_TRUE(page.historySwitch().isChecked()) << "the switch stays on while the question is pending";
    EXPECT_TRUE(confirmer->asked.empty()) << "the question opens after the switch's own event";
    // The click returns before the question is asked, so the event loop has to run until it opens.
    // Indexing the list before that would read past its end.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !confirmer->asked.empty(); }));
    EXPECT_EQ(confirmer->asked[0].message, "Turn off history and delete 3 unsaved captures?");
    EXPECT_EQ(confirmer->asked[0].confirmTitle, "Turn Off History");
    EXPECT_EQ(confirmer->asked[0].informativeText,
              "Morvex stops recording new captures, and recent captures you haven't saved are deleted. Saved captures stay in "
              "the list, and files on disk are not affected.");
    EXPECT_TRUE(defaults().boolValue(K::historyEnabled));
    // Three unsaved and one saved: the question counts 3, and cancelling keeps all 4.
    EXPECT_EQ(history->entries().size(), 4U);

    confirmer->answer = true;
    // Called directly, the question is asked and answered before the call returns, so the outcome
    // can be checked at once without waiting.
    page.confirmDisable();
    EXPECT_FALSE(defaults().boolValue(K::historyEnabled));
    EXPECT_EQ(ids(*history), QSet<QUuid>({saved}));
    EXPECT_FALSE(page.historySwitch().isChecked());
}

TEST_F(HistorySettingsTest, TurnOffQuestionCountsOneInTheSingular)
{
    HistorySettings page(env);
    addCapture(false);
    confirmer->answer = false;
    page.confirmDisable();
    ASSERT_EQ(confirmer->asked.size(), 1U);
    EXPECT_EQ(confirmer->asked[0].message, "Turn off history and delete 1 unsaved capture?");
}

// The question says unsaved captures are deleted: so is one taken while it was open, files and
// all, while one saved meanwhile stays.
TEST_F(HistorySettingsTest, TurningOffDeletesEveryCaptureStillUnsavedWhenConfirmed)
{
    HistorySettings page(env);
    const QUuid counted = addCapture(false);
    const QUuid savedMeanwhile = addCapture(false);
    QUuid takenMeanwhile;
    // Runs inside confirmDisable, after the message has been made with its count of 2. It adds a
    // third unsaved capture and turns one of the counted two into a saved one.
    confirmer->during = [&] {
        takenMeanwhile = addCapture(false);
        history->setSavedPath(QStringLiteral("/somewhere/shot.png"), savedMeanwhile);
    };
    page.confirmDisable();
    ASSERT_EQ(confirmer->asked.size(), 1U);
    EXPECT_EQ(confirmer->asked[0].message, "Turn off history and delete 2 unsaved captures?");
    EXPECT_FALSE(defaults().boolValue(K::historyEnabled));
    // The count in the message does not decide what goes. The counted capture and the one taken
    // meanwhile are both unsaved on confirmation and are deleted; the one saved meanwhile
    // survives.
    EXPECT_EQ(ids(*history), QSet<QUuid>({savedMeanwhile}));
    const auto filesOf = [&](const QUuid& id) {
        // Matches each file with the capture's stem anywhere in its name, so a leftover is found
        // whatever stands before or after the stem.
        return QDir(history->directory()).entryList({QStringLiteral("*") + HistoryFiles::stem(id) + QStringLiteral("*")}, QDir::Files);
    };
    // The files go once the index that no longer names them is written.
    EXPECT_TRUE(TestSupport::waitUntil([&] { return filesOf(counted).isEmpty() && filesOf(takenMeanwhile).isEmpty(); }))
        << "no file of them is left behind";
    // Also proves that the pattern finds files of a living capture, so the empty lists above mean
    // deletion and not a pattern that matches nothing.
    EXPECT_FALSE(filesOf(savedMeanwhile).isEmpty());
}

TEST_F(HistorySettingsTest, ClearingAsksThenDeletesWhatItCountedAndLeavesTheSwitch)
{
    HistorySettings page(env);
    const QUuid a = addCapture(false);
    const QUuid b = addCapture(true);
    confirmer->answer = false;
    // Unlike the history switch, this button asks within the click, so the question is there to
    // check on the next line.
    Gestures::click(page.clearHistoryButton());
    ASSERT_EQ(confirmer->asked.size(), 1U);
    EXPECT_EQ(confirmer->asked[0].message, "Clear all capture history?");
    EXPECT_EQ(confirmer->asked[0].informativeText,
              "This permanently deletes every capture from Morvex's history. Files you saved elsewhere are not affected.");
    EXPECT_EQ(confirmer->asked[0].confirmTitle, "Clear History");
    EXPECT_EQ(ids(*history), QSet<QUuid>({a, b}));

    // A capture finished while the question is open is not part of the answer.
    confirmer->answer = true;
    QUuid meanwhile;
    confirmer->during = [&] { meanwhile = addCapture(false); };
    Gestures::click(page.clearHistoryButton());
    // Both captures present when the question was asked are gone, and the one added by during
    // remains, though it was in the store by the time the answer came.
    EXPECT_EQ(ids(*history), QSet<QUuid>({meanwhile}));
    EXPECT_TRUE(defaults().boolValue(K::historyEnabled));
    EXPECT_EQ(page.countText(), "1 in history");

    // Left in place, it would add another capture during the next question and the history would
    // not end up empty.
    confirmer->during = nullptr;
    Gestures::click(page.clearHistoryButton());
    EXPECT_TRUE(history->entries().empty());
    EXPECT_FALSE(page.clearHistoryButton().isEnabled());
}

} // namespace
