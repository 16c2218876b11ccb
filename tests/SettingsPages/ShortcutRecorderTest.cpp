// One shortcut row recording chords pressed on the keyboard, over fake global keys and fake
// desktop shortcuts.

#include "SettingsFixture.h"

#include "Platform/Fake/FakeGlobalKeys.h"
#include "Platform/Fake/FakeSystemScreenshotKeys.h"
#include "Platform/NotificationCenter.h"
#include "Platform/Services.h"
#include "Settings/HotkeyChords.h"
#include "Settings/Pages/ShortcutRecorderRow.h"
#include "common/TestSupport.h"

#include <QAbstractButton>
#include <QTest>
#include <QTimer>

namespace {

// The revert memory lives outside the fixture, so it is emptied on both sides of each test to keep
// chords from leaking between tests. All actions are registered before a test starts, which gives
// the registration counts below their base of eight.
class ShortcutRecorderTest : public SettingsFixture {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        hotkeyRevertHistory().clear();
        hotkeys->registerAll();
    }
    void TearDown() override
    {
        hotkeyRevertHistory().clear();
        SettingsFixture::TearDown();
    }
    Platform::Fake::FakeGlobalKeys& keys() const { return Platform::services().get<Platform::Fake::FakeGlobalKeys>(); }
    Platform::Fake::FakeSystemScreenshotKeys& desktop() const
    {
        return Platform::services().get<Platform::Fake::FakeSystemScreenshotKeys>();
    }
    static void press(ShortcutRecorderRow& row, Qt::Key key, Qt::KeyboardModifiers mods = {})
    {
        QTest::keyClick(&row.capsule(), key, mods);
    }
    std::optional<KeyCombo> area() const { return hotkeyCombo(HotkeyAction::area, defaults()); }

    // Ctrl+Shift+4 on the keyboard: the Ctrl key is stored as command, and 21 is the code of the 4
    // key.
    const KeyCombo standardArea{21, KeyCombo::shift | KeyCombo::command};
};

TEST_F(ShortcutRecorderTest, RecordingPausesTheHotKeysAndSwitchesTheDesktopShortcutsOffUntilItStops)
{
    ShortcutRecorderRow row(HotkeyAction::area, env);
    ASSERT_EQ(keys().registrations().size(), 8U);
    Gestures::click(row.capsule());
    ASSERT_TRUE(row.isRecording());
    EXPECT_EQ(row.capsuleLabel(), "Type shortcut");
    EXPECT_TRUE(hotkeys->isPaused());
    EXPECT_TRUE(keys().registrations().empty());
    // 28, 30 and 184 are the desktop's Shift+Print, Print and Alt+Print. They are off while a row
    // records, so that those keys can reach the row instead of taking a screenshot.
    for (const std::int32_t id : {28, 30, 184})
        EXPECT_FALSE(desktop().isEnabled(id)) << id;

    // Another registration meanwhile registers nothing.
    hotkeys->registerAll();
    EXPECT_TRUE(keys().registrations().empty());

    // Escape without a modifier cancels; with Ctrl it is a chord like others, as the table in the
    // next test shows.
    press(row, Qt::Key_Escape);
    EXPECT_FALSE(row.isRecording());
    EXPECT_FALSE(hotkeys->isPaused());
    EXPECT_EQ(keys().registrations().size(), 8U);
    for (const std::int32_t id : {28, 30, 184})
        EXPECT_TRUE(desktop().isEnabled(id)) << id << " is given back";
    EXPECT_EQ(area(), standardArea) << "Esc changes nothing";
}

TEST_F(ShortcutRecorderTest, TheRulesOfAChord)
{
    const KeyCombo f5{96, 0};
    // stored is the chord the action holds after the key press, which for a refused one is still
    // the standard chord; a null error means no message.
    const struct {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        bool keepsRecording;
        std::optional<KeyCombo> stored;
        const char* error;
    } cases[] = {
        {"Shift+4 has no modifier that counts", Qt::Key_Dollar, Qt::ShiftModifier, true, KeyCombo{21, KeyCombo::shift | KeyCombo::command}, "Add Ctrl, Alt or Super"},
        {"a plain letter", Qt::Key_A, {}, true, KeyCombo{21, KeyCombo::shift | KeyCombo::command}, "Add Ctrl, Alt or Super"},
        {"the window's chord", Qt::Key_5, Qt::ControlModifier | Qt::ShiftModifier, true, KeyCombo{21, KeyCombo::shift | KeyCombo::command}, "Used by Capture Window"},
        {"F5 alone", Qt::Key_F5, {}, false, f5, nullptr},
        {"Shift+F5", Qt::Key_F5, Qt::ShiftModifier, false, KeyCombo{96, KeyCombo::shift}, nullptr},
        {"Ctrl+Escape is a chord", Qt::Key_Escape, Qt::ControlModifier, false, KeyCombo{53, KeyCombo::command}, nullptr},
        {"Ctrl+Backspace is a chord", Qt::Key_Backspace, Qt::ControlModifier, false, KeyCombo{51, KeyCombo::command}, nullptr},
        {"Alt+Meta+K", Qt::Key_K, Qt::AltModifier | Qt::MetaModifier, false, KeyCombo{40, KeyCombo::option | KeyCombo::control}, nullptr},
        {"Backspace alone clears", Qt::Key_Backspace, {}, false, std::nullopt, nullptr},
        {"Delete alone clears", Qt::Key_Delete, {}, false, std::nullopt, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the standard chord and an empty revert memory, so none depends on
        // the one before.
        setHotkeyCombo(HotkeyAction::area, standardArea, defaults());
        hotkeyRevertHistory().clear();
        // The first three rows are destroyed while still recording. The F5 case after them expects
        // registrations again, so a row that goes has to give up its pause.
        ShortcutRecorderRow row(HotkeyAction::area, env);
        row.startRecording();
        press(row, c.key, c.mods);
        EXPECT_EQ(row.isRecording(), c.keepsRecording);
        EXPECT_EQ(area(), c.stored);
        EXPECT_EQ(row.errorText().value_or(QString()), QString::fromLatin1(c.error ? c.error : ""));
        if (!c.keepsRecording && c.stored != standardArea) {
            ASSERT_TRUE(hotkeyHasPrevious(HotkeyAction::area));
            EXPECT_EQ(hotkeyPreviousCombo(HotkeyAction::area), standardArea);
        }
        if (!c.keepsRecording) {
            // A cleared chord leaves the seven others, so 8 falls to 7; an accepted chord keeps 8.
            EXPECT_EQ(keys().registrations().size(), c.stored ? 8U : 7U) << "registered afresh";
        }
    }
}

TEST_F(ShortcutRecorderTest, TheOwnChordStopsWithoutTouchingTheRevertMemoryAndClearingNothingJustStops)
{
    ShortcutRecorderRow row(HotkeyAction::area, env);
    row.startRecording();
    // Pressing the chord the action already has is not taken for a clash with itself, nor for a
    // change worth remembering.
    press(row, Qt::Key_4, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(row.isRecording());
    EXPECT_FALSE(hotkeyHasPrevious(HotkeyAction::area));
    EXPECT_FALSE(row.offersRevert());

    // Backspace clears a chord, but with none stored there is nothing to clear and so nothing to
    // revert to.
    setHotkeyCombo(HotkeyAction::lastArea, std::nullopt, defaults());
    ShortcutRecorderRow empty(HotkeyAction::lastArea, env);
    EXPECT_EQ(empty.capsuleLabel(), "None");
    empty.startRecording();
    press(empty, Qt::Key_Backspace);
    EXPECT_FALSE(empty.isRecording());
    EXPECT_FALSE(hotkeyHasPrevious(HotkeyAction::lastArea));
}

TEST_F(ShortcutRecorderTest, ARefusalShowsForItsTimeAndANewerOneForItsOwn)
{
    constexpr int errorMs = ShortcutRecorderRow::errorMs;
    ShortcutRecorderRow row(HotkeyAction::area, env);
    // Stays empty until the look has been taken; "(none)" then marks a message already gone, so
    // the wait ends either way.
    std::optional<QString> afterTheFirst;
    row.flashError(QStringLiteral("first"));
    // Timers fire in the order they fall due, however late the machine runs them: the second
    // message comes halfway through the first one's time, and the look comes once that time is
    // up (a coarse timer is off by 5% at most), well before the second one's own time is.
    QTimer::singleShot(errorMs / 2, Qt::PreciseTimer, &row, [&] { row.flashError(QStringLiteral("second")); });
    // With T as errorMs, the first message is due to go at T, this look comes at 1.25 T, and the
    // second message, shown at 0.5 T, lasts until 1.5 T.
    QTimer::singleShot(errorMs * 5 / 4, Qt::PreciseTimer, &row,
                       [&] { afterTheFirst = row.errorText().value_or(QStringLiteral("(none)")); });
    ASSERT_TRUE(TestSupport::waitUntil([&] { return afterTheFirst.has_value(); }, errorMs + 30000));
    EXPECT_EQ(*afterTheFirst, QStringLiteral("second")) << "the first one's timer leaves the newer message";
    EXPECT_TRUE(TestSupport::waitUntil([&] { return !row.errorText(); }, errorMs + 30000));
}

TEST_F(ShortcutRecorderTest, HeldModifiersShowInTheCapsule)
{
    ShortcutRecorderRow row(HotkeyAction::area, env);
    row.startRecording();
    // The modifiers sent with each event are those held after it, so the release of Alt still
    // carries Ctrl.
    QTest::keyPress(&row.capsule(), Qt::Key_Control, Qt::ControlModifier);
    QTest::keyPress(&row.capsule(), Qt::Key_Alt, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(row.capsuleLabel(), KeyCombo({0, KeyCombo::command | KeyCombo::option}).modifierSymbols());
    QTest::keyRelease(&row.capsule(), Qt::Key_Alt, Qt::ControlModifier);
    QTest::keyRelease(&row.capsule(), Qt::Key_Control, {});
    EXPECT_EQ(row.capsuleLabel(), "Type shortcut");
    EXPECT_TRUE(row.isRecording());
}

TEST_F(ShortcutRecorderTest, RevertSwapsWithThePreviousChordBothWays)
{
    ShortcutRecorderRow row(HotkeyAction::area, env);
    row.startRecording();
    press(row, Qt::Key_F5);
    ASSERT_TRUE(row.offersRevert());
    EXPECT_EQ(row.revertToolTip(), QStringLiteral("Revert to ") + standardArea.displayLabel());
    EXPECT_TRUE(row.revertButton().isVisibleTo(&row));

    // Each revert puts the chord it replaces into the memory, so F5 is offered next and a second
    // click brings it back.
    Gestures::click(row.revertButton());
    EXPECT_EQ(area(), standardArea);
    EXPECT_EQ(row.revertToolTip(), "Revert to F5");
    Gestures::click(row.revertButton());
    EXPECT_EQ(area(), (KeyCombo{96, 0}));

    // A previous chord another action took meanwhile is not given back.
    setHotkeyCombo(HotkeyAction::lastArea, standardArea, defaults());
    // The memory now holds the standard chord, which Capture Last Area has taken. The revert is
    // refused with the same kind of message as a clash while recording, and F5 stays.
    row.revertToPrevious();
    EXPECT_EQ(row.errorText(), "Used by Capture Last Area");
    EXPECT_EQ(area(), (KeyCombo{96, 0}));

    // An action that had no chord before offers "no shortcut".
    setHotkeyCombo(HotkeyAction::extractText, std::nullopt, defaults());
    ShortcutRecorderRow text(HotkeyAction::extractText, env);
    text.startRecording();
    press(text, Qt::Key_F6);
    EXPECT_EQ(text.revertToolTip(), "Revert to no shortcut");
    // Going back to no shortcut clears the stored chord; it is not the same as having nothing to
    // go back to.
    text.revertToPrevious();
    EXPECT_FALSE(hotkeyCombo(HotkeyAction::extractText, defaults()));
    EXPECT_EQ(text.capsuleLabel(), "None");
}

TEST_F(ShortcutRecorderTest, OnlyOneRowRecordsAndABulkRewriteStopsIt)
{
    ShortcutRecorderRow first(HotkeyAction::area, env);
    ShortcutRecorderRow second(HotkeyAction::window, env);
    first.startRecording();
    // The first row has to end and the second begin without the pause being lost in between, or
    // the chords would be live while the second records.
    second.startRecording();
    EXPECT_FALSE(first.isRecording());
    EXPECT_TRUE(second.isRecording());
    EXPECT_TRUE(hotkeys->isPaused()) << "the second row holds the pause";

    Platform::NotificationCenter::shared().post(Platform::Notifications::cancelShortcutRecording);
    EXPECT_FALSE(second.isRecording());
    EXPECT_FALSE(hotkeys->isPaused());

    // Shown first, so that the hide is a real change from visible to hidden.
    second.show();
    second.startRecording();
    second.hide(); // the page switched away
    EXPECT_FALSE(second.isRecording());
}

} // namespace
