/*
 * Pins how capture hotkeys are stored, cleared, reverted and matched against the desktop's own
 * screenshot shortcuts. A chord is one integer, with the modifiers shifted up 16 bits and the key
 * code below them, and an action with nothing stored reads its registered default. The tested
 * functions take no store argument, so tests and code meet in the shared DefaultsStore and the
 * fake shortcut service behind Platform::services(). The revert history is shared as well, so the
 * fixture empties it around a test and registers the default chords before the body runs.
 */
#include "Models/HotkeyAction.h"
#include "Platform/DefaultsStore.h"
#include "Platform/Fake/FakeSystemScreenshotKeys.h"
#include "Platform/Services.h"
#include "Settings/HotkeyChords.h"

#include <QVariantList>

#include <gtest/gtest.h>

namespace {

// Shown to the user as Ctrl+Shift: command is the modifier labelled Ctrl here, while control |
// option is labelled Super+Alt.
constexpr std::uint32_t kCommandShift = KeyCombo::command | KeyCombo::shift;

class HotkeyActionTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The history outlives a test body, so an entry left by another test would make
        // hotkeyHasPrevious() true for an action that was never recorded here.
        hotkeyRevertHistory().clear();
        QVariantMap registered;
        // Walks the declared cases, so a new action gets its default registered without a change
        // here. The defaults are registered rather than set, which leaves the keys unstored and
        // lets a test tell a fallback from a written value.
        for (const HotkeyAction action : allCases<HotkeyAction>())
            registered.insert(hotkeyDefaultsKey(action), qint64(hotkeyDefaultStoredChord(action)));
        store().registerDefaults(registered);
    }
    void TearDown() override { hotkeyRevertHistory().clear(); }

    static Platform::DefaultsStore& store() { return Platform::services().get<Platform::DefaultsStore>(); }
    static Platform::Fake::FakeSystemScreenshotKeys& system() { return Platform::services().get<Platform::Fake::FakeSystemScreenshotKeys>(); }
};

TEST_F(HotkeyActionTest, TheEightDefaults)
{
    struct Row {
        HotkeyAction action;
        const char* raw;
        const char* key;
        std::int64_t stored;
        const char* title;
        const char* label;
    };
    // The stored number splits into modifiers and key code: 50331669 is 0x03000015, so 0x0300
    // (command | shift) and key code 21, labelled "4". 402653199 is 0x1800000F, so 0x1800 (control
    // | option) and key code 15, labelled "R".
    const Row rows[] = {
        {HotkeyAction::area, "area", "hotkeyArea", 50331669, "Capture Area", "Ctrl+Shift+4"},
        {HotkeyAction::fullScreen, "fullScreen", "hotkeyFullScreen", 50331668, "Capture Full Screen", "Ctrl+Shift+3"},
        {HotkeyAction::window, "window", "hotkeyWindow", 50331671, "Capture Window", "Ctrl+Shift+5"},
        {HotkeyAction::lastArea, "lastArea", "hotkeyLastArea", 50331670, "Capture Last Area", "Ctrl+Shift+6"},
        {HotkeyAction::extractText, "extractText", "hotkeyExtractText", 50331667, "Extract Text", "Ctrl+Shift+2"},
        {HotkeyAction::selfTimer, "selfTimer", "hotkeySelfTimer", 50331676, "Capture with Self-Timer", "Ctrl+Shift+8"},
        {HotkeyAction::history, "history", "hotkeyHistory", 402653199, "Recent Captures", "Super+Alt+R"},
        {HotkeyAction::reopenClosedCapture, "reopenClosedCapture", "hotkeyReopenClosedCapture", 402653190, "Reopen Closed Capture", "Super+Alt+Z"},
    };
    // Asserted, not expected, because the loop below indexes allCases() with positions from the
    // rows. It also makes a new action fail here until it has a row.
    ASSERT_EQ(allCases<HotkeyAction>().size(), std::size(rows));
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        EXPECT_EQ(allCases<HotkeyAction>()[i], row.action) << "declared order";
        EXPECT_EQ(rawValue(row.action), QLatin1String(row.raw));
        EXPECT_EQ(fromRawValue<HotkeyAction>(QLatin1String(row.raw)), row.action);
        EXPECT_EQ(hotkeyDefaultsKey(row.action), QLatin1String(row.key));
        EXPECT_EQ(hotkeyDefaultStoredChord(row.action), row.stored);
        EXPECT_EQ(hotkeyTitle(row.action), QLatin1String(row.title));
        // Read through the store, so this checks that the registered number decodes into a chord,
        // not just that the default function returns it.
        const auto combo = hotkeyCombo(row.action);
        ASSERT_TRUE(combo) << row.raw;
        EXPECT_EQ(combo->displayLabel(), QLatin1String(row.label));
    }
    // The mode is optional: actions that start a capture have one, while history and
    // reopenClosedCapture yield an empty result that callers must handle.
    EXPECT_EQ(hotkeyCaptureMode(HotkeyAction::extractText), CaptureMode::ocrRegion);
    EXPECT_EQ(hotkeyCaptureMode(HotkeyAction::selfTimer), CaptureMode::timed);
    EXPECT_FALSE(hotkeyCaptureMode(HotkeyAction::history));
    EXPECT_FALSE(hotkeyCaptureMode(HotkeyAction::reopenClosedCapture));
}

TEST_F(HotkeyActionTest, StoredValuesThatAreNoChord)
{
    // The last one has modifier bits beyond their 32-bit field, as only a hand-edited file can.
    const QVariant values[] = {qint64(0), qint64(-5), QStringLiteral("ctrl+4"), QVariantList{qint64(50331669)},
                               qint64((std::int64_t(1) << 50) | 50331669)};
    // Each of these reads as no chord instead of falling back to the default: zero, a negative
    // number, text, a list, and a number whose bit 50 would land at bit 34 of the modifiers once
    // shifted down by 16.
    for (const QVariant& value : values) {
        store().set(hotkeyDefaultsKey(HotkeyAction::area), value);
        EXPECT_FALSE(hotkeyCombo(HotkeyAction::area)) << value.toString().toStdString();
    }    // A number no chord can be stored as reads as the registered chord, not as some other key.
    // 1e308 is far beyond a 64-bit integer, so it takes the other path: the registered chord is
    // used, whereas the values above leave the action without one.
    store().set(hotkeyDefaultsKey(HotkeyAction::area), 1e308);
    ASSERT_TRUE(hotkeyCombo(HotkeyAction::area));
    EXPECT_EQ(hotkeyCombo(HotkeyAction::area)->stored(), hotkeyDefaultStoredChord(HotkeyAction::area));
}

TEST_F(HotkeyActionTest, ClearingWritesZeroSoTheDefaultStaysAway)
{
    // Removing the key would bring the registered chord back, so clearing has to leave an explicit
    // zero in the store.
    setHotkeyCombo(HotkeyAction::area, std::nullopt);
    EXPECT_EQ(store().storedObject(hotkeyDefaultsKey(HotkeyAction::area)), QVariant(qint64(0)));
    EXPECT_FALSE(hotkeyCombo(HotkeyAction::area));

    // Key code 0 is a real key. With modifiers the number is 0x1800 << 16 = 402653184, which is
    // not zero and so stays distinct from a cleared hotkey.
    setHotkeyCombo(HotkeyAction::area, KeyCombo{0, KeyCombo::control | KeyCombo::option});
    EXPECT_EQ(store().integer(hotkeyDefaultsKey(HotkeyAction::area)), 0 + (0x1800 << 16));
    EXPECT_EQ(hotkeyCombo(HotkeyAction::area), (KeyCombo{0, KeyCombo::control | KeyCombo::option}));
}

TEST_F(HotkeyActionTest, RevertSwapsWithTheRememberedChord)
{
    const KeyCombo original{21, kCommandShift};
    const KeyCombo recorded{0, KeyCombo::command};

    revertHotkeyToPrevious(HotkeyAction::area); // no entry: nothing happens
    EXPECT_FALSE(hotkeyHasPrevious(HotkeyAction::area));
    EXPECT_EQ(hotkeyCombo(HotkeyAction::area), original);

    // What the recorder does: remember the current chord, then write the new one.
    hotkeyRevertHistory()[HotkeyAction::area] = hotkeyCombo(HotkeyAction::area);
    // The old chord has to be remembered before this write. Read afterwards, the history would
    // hold the new chord and a revert would change nothing.
    setHotkeyCombo(HotkeyAction::area, recorded);
    EXPECT_EQ(hotkeyPreviousCombo(HotkeyAction::area), original);

    // Reverting exchanges the two chords, so the replaced one becomes the new previous chord and a
    // second revert undoes the first.
    revertHotkeyToPrevious(HotkeyAction::area);
    EXPECT_EQ(hotkeyCombo(HotkeyAction::area), original);
    EXPECT_TRUE(hotkeyHasPrevious(HotkeyAction::area));
    EXPECT_EQ(hotkeyPreviousCombo(HotkeyAction::area), recorded);

    revertHotkeyToPrevious(HotkeyAction::area);
    EXPECT_EQ(hotkeyCombo(HotkeyAction::area), recorded);
    EXPECT_EQ(hotkeyPreviousCombo(HotkeyAction::area), original);
}

TEST_F(HotkeyActionTest, RevertingToARememberedEmptyChordClearsIt)
{
    // An entry holding nullopt means "previously had no chord", which differs from having no
    // entry: the first can be reverted to, the second makes revert do nothing.
    hotkeyRevertHistory()[HotkeyAction::window] = std::nullopt;
    EXPECT_TRUE(hotkeyHasPrevious(HotkeyAction::window));
    EXPECT_FALSE(hotkeyPreviousCombo(HotkeyAction::window));

    revertHotkeyToPrevious(HotkeyAction::window);
    EXPECT_FALSE(hotkeyCombo(HotkeyAction::window));
    EXPECT_EQ(store().storedObject(hotkeyDefaultsKey(HotkeyAction::window)), QVariant(qint64(0)));
    // The swap works from an empty chord too: the default that was just cleared, key code 23, is
    // now the one to go back to.
    EXPECT_EQ(hotkeyPreviousCombo(HotkeyAction::window), (KeyCombo{23, kCommandShift}));
}

TEST_F(HotkeyActionTest, SystemScreenshotChordsInUse)
{
    // The desktop bound like the defaults: the three chords, sorted by label, claiming all three.
    system().setBinding(28, {KeyCombo{20, kCommandShift}.stored()});
    system().setBinding(30, {KeyCombo{21, kCommandShift}.stored()});
    system().setBinding(184, {KeyCombo{23, kCommandShift}.stored()});
    // Label order is Ctrl+Shift+3, 4, 5, which differs from the declared order of the actions,
    // where area (4) comes before fullScreen (3).
    const std::vector<KeyCombo> defaults{{20, kCommandShift}, {21, kCommandShift}, {23, kCommandShift}};
    EXPECT_EQ(hotkeyNativeChordsInUse(), defaults);
    EXPECT_EQ(hotkeyClaimedNativeHotKeyIds(), (std::set<std::int32_t>{28, 30, 184}));

    // Two actions on one system chord count once; extra modifiers or other chords claim nothing.
    setHotkeyCombo(HotkeyAction::fullScreen, KeyCombo{21, kCommandShift});
    // Matching is exact: with option added, this chord no longer equals the binding of 184, so
    // that id drops out. Id 28 drops out because no action uses key code 20 any longer.
    setHotkeyCombo(HotkeyAction::window, KeyCombo{21, kCommandShift | KeyCombo::option});
    setHotkeyCombo(HotkeyAction::lastArea, std::nullopt);
    EXPECT_EQ(hotkeyNativeChordsInUse(), (std::vector<KeyCombo>{{21, kCommandShift}}));
    EXPECT_EQ(hotkeyClaimedNativeHotKeyIds(), (std::set<std::int32_t>{30}));
}

TEST_F(HotkeyActionTest, SystemScreenshotChordsAreTheBindingsAsTheyStand)
{
    // GNOME's own bindings (Shift+Print, Print, Alt+Print) meet none of the defaults.
    EXPECT_TRUE(hotkeyNativeChordsInUse().empty());
    EXPECT_TRUE(hotkeyClaimedNativeHotKeyIds().empty());

    // A chord equal to a binding claims its id; with another modifier it claims nothing.
    const KeyCombo print{Platform::kPrintScreenKeyCode, 0};
    const KeyCombo shiftPrint{Platform::kPrintScreenKeyCode, KeyCombo::shift};
    // history has no capture mode, yet its chord claims an id: the match looks at the chord alone,
    // not at what the action does.
    setHotkeyCombo(HotkeyAction::history, print);
    setHotkeyCombo(HotkeyAction::lastArea, KeyCombo{Platform::kPrintScreenKeyCode, KeyCombo::command});
    EXPECT_EQ(hotkeyNativeChordsInUse(), std::vector<KeyCombo>{print});
    EXPECT_EQ(hotkeyClaimedNativeHotKeyIds(), std::set<std::int32_t>{30});

    // A shortcut bound to several chords is claimed by any of them.
    system().setBinding(28, {KeyCombo{0, KeyCombo::control}.stored(), shiftPrint.stored()});
    setHotkeyCombo(HotkeyAction::window, shiftPrint);
    // Print precedes Shift+Print although window, which holds the latter, is declared before
    // history.
    EXPECT_EQ(hotkeyNativeChordsInUse(), (std::vector<KeyCombo>{print, shiftPrint}));
    EXPECT_EQ(hotkeyClaimedNativeHotKeyIds(), (std::set<std::int32_t>{28, 30}));

    // Without the desktop's shortcuts nothing is claimed.
    system().setAvailable(false);
    EXPECT_TRUE(hotkeyNativeChordsInUse().empty());
    EXPECT_TRUE(hotkeyClaimedNativeHotKeyIds().empty());
}

} // namespace
