// The Shortcuts page over fake global keys and fake desktop shortcuts: Restore Defaults, the
// account of the desktop's screenshot shortcuts and the buttons beside it.

#include "SettingsFixture.h"

#include "DesignSystem/FormButton.h"
#include "DesignSystem/Theme.h"
#include "Platform/Fake/FakeServices.h"
#include "Platform/Fake/FakeSystemScreenshotKeys.h"
#include "Platform/KeyCodes.h"
#include "Platform/Services.h"
#include "Settings/HotkeyChords.h"
#include "Settings/Pages/ShortcutRecorderRow.h"
#include "Settings/Pages/ShortcutSettings.h"
#include "common/TestSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QScopeGuard>
#include <QTemporaryDir>

namespace {

using Platform::kPrintScreenKeyCode;

// The three chords the desktop uses for screenshots. The fake desktop knows them by number: Print
// is 30, Shift+Print is 28 and Alt+Print is 184.
const KeyCombo print{kPrintScreenKeyCode, 0};
const KeyCombo shiftPrint{kPrintScreenKeyCode, KeyCombo::shift};
const KeyCombo altPrint{kPrintScreenKeyCode, KeyCombo::option};

// Starts with one settings program installed, so the button that opens the desktop's keyboard
// settings has something to start, and with an empty revert memory, which outlives a single test.
class ShortcutSettingsTest : public SettingsFixture {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        hotkeyRevertHistory().clear();
        installedPrograms = {QStringLiteral("gnome-control-center")};
    }
    void TearDown() override
    {
        hotkeyRevertHistory().clear();
        SettingsFixture::TearDown();
    }
    Platform::Fake::FakeSystemScreenshotKeys& desktop() const
    {
        // Looked up on each call: the status line test installs new fakes between its cases, and a
        // kept reference would go on pointing to the old ones.
        return Platform::services().get<Platform::Fake::FakeSystemScreenshotKeys>();
    }
    // Stores the chords and registers them, as the recorder's stop does; pages redraw on the
    // next turn of the event loop.
    void use(std::initializer_list<std::pair<HotkeyAction, std::optional<KeyCombo>>> chords)
    {
        // All chords are stored before any is registered, so the desktop is compared with the
        // whole set and not with a half-changed one. Chords from an earlier call stay unless they
        // are named again.
        for (const auto& [action, chord] : chords)
            setHotkeyCombo(action, chord, defaults());
        hotkeys->unregisterAll();
        hotkeys->registerAll();
        QCoreApplication::processEvents();
    }
};

TEST_F(ShortcutSettingsTest, RestoreDefaultsWritesTheEightDefaultChordsAndRemembersTheOthers)
{
    ShortcutSettings page(env);
    EXPECT_FALSE(page.restoreDefaultsButton().isEnabled()) << "all at their defaults";
    const KeyCombo f7{98, 0};
    use({{HotkeyAction::window, f7}, {HotkeyAction::history, std::nullopt}});
    EXPECT_TRUE(page.anyCustomized());
    EXPECT_TRUE(page.restoreDefaultsButton().isEnabled());
    // Area keeps its default chord but is recording, so the restore has to deal with a live
    // recording and a pause as well as changed chords.
    page.row(HotkeyAction::area).startRecording();

    Gestures::click(page.restoreDefaultsButton());
    EXPECT_FALSE(page.row(HotkeyAction::area).isRecording()) << "a recording row stops first";
    EXPECT_FALSE(hotkeys->isPaused());
    // A stored chord is one number: the key code plus the modifiers shifted left by 16 bits. For
    // area that is 21 + (0x300 << 16) = 50331669. The list is indexed by the action's enum value,
    // so its order has to follow the enum's.
    const std::int64_t expected[] = {21 + (0x300 << 16), 20 + (0x300 << 16), 23 + (0x300 << 16), 22 + (0x300 << 16),
                                     19 + (0x300 << 16), 28 + (0x300 << 16), 15 + (0x1800 << 16), 6 + (0x1800 << 16)};
    for (const HotkeyAction action : allCases<HotkeyAction>())
        EXPECT_EQ(defaults().integer(hotkeyDefaultsKey(action)), expected[std::size_t(action)]) << rawValue(action).toStdString();
    EXPECT_FALSE(page.restoreDefaultsButton().isEnabled());
    // Only the changed rows can go back, each to what it had.
    EXPECT_EQ(hotkeyRevertHistory().size(), 2U);
    EXPECT_EQ(hotkeyPreviousCombo(HotkeyAction::window), f7);
    // This tells "had no chord" apart from "nothing remembered"; the previous chord alone is empty
    // for history and could not show the difference.
    EXPECT_TRUE(hotkeyHasPrevious(HotkeyAction::history));
    EXPECT_EQ(hotkeyPreviousCombo(HotkeyAction::history), std::nullopt);
    EXPECT_TRUE(page.row(HotkeyAction::window).offersRevert());
    EXPECT_FALSE(page.row(HotkeyAction::area).offersRevert());
}

TEST_F(ShortcutSettingsTest, TheStatusLineTellsWhatMorvexTookAndWhatTheDesktopKeeps)
{
    const QColor green = Theme::Colors::success().current();
    const QColor orange = Theme::Colors::warning().current();
    const QColor grey = Theme::Colors::textSecondary().current();
    // Each arrange runs after new fakes are in place, since desktop() is looked up inside the
    // lambda. Where a change is to be ignored or to fail, that is set before use, because use
    // tries to switch the desktop's chord off straight away.
    const struct {
        const char* name;
        std::function<void()> arrange;
        const char* icon;
        QColor colour;
        const char* text;
    } cases[] = {
        {"nothing claimed", [] {}, "info.circle.fill", grey,
         "None of your shortcuts use the desktop's screenshot chords (Shift+Print / Print / Alt+Print), so they keep working as usual."},
        {"one switched off with nothing using it", [&] { desktop().setState(184, false); }, "exclamationmark.triangle.fill", orange,
         "Right now Alt+Print does nothing — the desktop's screenshot is off and no Morvex shortcut uses it."},
        {"two switched off", [&] { desktop().setState(184, false); desktop().setState(30, false); }, "exclamationmark.triangle.fill", orange,
         "Right now Alt+Print and Print do nothing — the desktop's screenshot is off and no Morvex shortcut uses them."},
        {"one taken over", [&] { use({{HotkeyAction::area, print}}); }, "checkmark.circle.fill", green,
         "Print opens Morvex instead of the desktop's screenshot."},
        {"three taken over, one of them twice",
         [&] { use({{HotkeyAction::area, print}, {HotkeyAction::fullScreen, shiftPrint}, {HotkeyAction::window, altPrint},
                    {HotkeyAction::lastArea, print}}); },
         "checkmark.circle.fill", green, "Alt+Print, Print and Shift+Print open Morvex instead of the desktop's screenshot."},
        {"one taken, one the desktop kept",
         [&] { desktop().ignoreChanges(28); use({{HotkeyAction::area, print}, {HotkeyAction::fullScreen, shiftPrint}}); },
         "exclamationmark.triangle.fill", orange, "Print opens Morvex; the desktop still handles Shift+Print."},
        {"none taken", [&] { desktop().ignoreChanges(30); use({{HotkeyAction::area, print}}); }, "exclamationmark.triangle.fill", orange,
         "The desktop is still handling Print — I couldn't switch its screenshot off automatically."},
        {"none of two taken",
         [&] { desktop().failChanges(30); desktop().failChanges(28); use({{HotkeyAction::area, print}, {HotkeyAction::fullScreen, shiftPrint}}); },
         "exclamationmark.triangle.fill", orange,
         "The desktop is still handling Print and Shift+Print — I couldn't switch their screenshots off automatically."},
        {"unreadable desktop", [&] { desktop().setAvailable(false); }, "info.circle.fill", grey,
         "Morvex can't read this desktop's screenshot shortcuts, so it can't tell whether any of them clash with yours."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh desktop for each case.
        TearDown();
        // The managers have to go before the services they use are replaced, and be built again on
        // the new ones. The last set-up made here is taken down by the test framework after the
        // test.
        Platform::Fake::installFakeServices();
        SetUp();
        c.arrange();
        ShortcutSettings page(env);
        EXPECT_EQ(page.nativeChordIcon(), QString::fromLatin1(c.icon));
        EXPECT_EQ(page.nativeChordIconColor(), c.colour);
        // Chords are named in a fixed order, whatever the order of the changes, and one that two
        // actions share is named once: Print, Shift+Print, Alt+Print and Print again give
        // "Alt+Print, Print and Shift+Print".
        EXPECT_EQ(page.nativeChordStatusText(), QString::fromUtf8(c.text));
        EXPECT_EQ(page.statusText().text(), QString::fromUtf8(c.text));
    }
}

TEST_F(ShortcutSettingsTest, HandingBackClearsTheClaimingChordsAndSwitchesTheDesktopOn)
{
    use({{HotkeyAction::area, print}});
    ShortcutSettings page(env);
    ASSERT_TRUE(page.handBackRow().isVisibleTo(&page));
    EXPECT_EQ(page.handBackButton().text(), "Hand Print back");
    EXPECT_EQ(page.handBackText().text(),
              "Prefer the desktop's built-in screenshots? I'll hand Print back and remove it from your Morvex shortcuts.");
    EXPECT_FALSE(page.turnOnRow().isVisibleTo(&page));
    EXPECT_FALSE(desktop().isEnabled(30));

    // Adds to the first call, since area keeps Print. With two chords claimed, the button's
    // wording changes from naming the one to speaking of both.
    use({{HotkeyAction::fullScreen, shiftPrint}});
    EXPECT_EQ(page.handBackButton().text(), "Hand these back to the desktop");
    EXPECT_TRUE(page.handBackText().text().contains("Print and Shift+Print back and remove them"));

    Gestures::click(page.handBackButton());
    EXPECT_FALSE(hotkeyCombo(HotkeyAction::area, defaults()));
    EXPECT_FALSE(hotkeyCombo(HotkeyAction::fullScreen, defaults()));
    EXPECT_TRUE(hotkeyCombo(HotkeyAction::window, defaults())) << "chords of no desktop shortcut stay";
    for (const std::int32_t id : {28, 30, 184})
        EXPECT_TRUE(desktop().isEnabled(id)) << id;
    EXPECT_EQ(page.row(HotkeyAction::area).capsuleLabel(), "None");
    // What was removed is remembered, so the row can take it again by a revert.
    EXPECT_EQ(hotkeyPreviousCombo(HotkeyAction::area), print);
    EXPECT_TRUE(page.row(HotkeyAction::area).offersRevert());
    EXPECT_TRUE(page.nativeChordStatusText().startsWith("None of your shortcuts"));
    EXPECT_FALSE(page.handBackRow().isVisibleTo(&page));
}

TEST_F(ShortcutSettingsTest, TurnBackOnSwitchesOnWhatNothingUses)
{
    // Switched off with no action using it, so the key does nothing at all; that is when the page
    // offers to turn it back on.
    desktop().setState(30, false);
    ShortcutSettings page(env);
    ASSERT_TRUE(page.turnOnRow().isVisibleTo(&page));
    EXPECT_EQ(page.turnOnText().text(),
              "I can switch Print back on. To keep it that way after a restart, also re-check the matching items under Screenshots "
              "in the desktop's keyboard shortcuts.");
    page.turnBackOn();
    EXPECT_TRUE(desktop().isEnabled(30));
    EXPECT_FALSE(page.turnOnRow().isVisibleTo(&page));
    EXPECT_TRUE(page.nativeChordStatusText().startsWith("None of your shortcuts"));
}

TEST_F(ShortcutSettingsTest, WhileARowRecordsNothingCountsAsSwitchedOffForNothing)
{
    ShortcutSettings page(env);
    page.row(HotkeyAction::window).startRecording(); // switches all three off for the time
    // Without an exception for recording, the page would count these three as switched off with
    // nothing using them and show its warning.
    EXPECT_TRUE(page.orphanedChords().empty());
    EXPECT_EQ(page.nativeChordIcon(), "info.circle.fill");
    EXPECT_TRUE(page.nativeChordStatusText().startsWith("None of your shortcuts"));
    page.row(HotkeyAction::window).stopRecording();
}

TEST_F(ShortcutSettingsTest, OpenKeyboardShortcutsStartsTheDesktopsSettingsOrIsNotOffered)
{
    // When both programs are installed the first is taken, and each gets its own argument. With
    // neither, the button is hidden and a direct call starts nothing.
    const struct {
        QStringList installed;
        std::optional<std::pair<QString, QStringList>> started;
    } cases[] = {
        {{"gnome-control-center", "systemsettings"}, std::pair{QStringLiteral("/usr/bin/gnome-control-center"), QStringList{"keyboard"}}},
        {{"systemsettings"}, std::pair{QStringLiteral("/usr/bin/systemsettings"), QStringList{"kcm_keys"}}},
        {{}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.installed.join(' ').toStdString());
        installedPrograms = c.installed;
        startedPrograms.clear();
        // The desktop keeps Print although area claims it; this clash is what makes the page show
        // the row about unchecking items.
        desktop().ignoreChanges(30);
        use({{HotkeyAction::area, print}});
        ShortcutSettings page(env);
        ASSERT_TRUE(page.uncheckRow().isVisibleTo(&page));
        EXPECT_EQ(page.uncheckText().text(),
                  "Uncheck the matching items under Screenshots in the desktop's keyboard shortcuts so only Morvex answers Print.");
        EXPECT_EQ(page.openKeyboardButton().isVisibleTo(&page), c.started.has_value());
        page.openKeyboardSettings();
        if (c.started) {
            ASSERT_EQ(startedPrograms.size(), 1U);
            EXPECT_EQ(startedPrograms[0], *c.started);
        } else {
            EXPECT_TRUE(startedPrograms.empty());
        }
    }
}

TEST_F(ShortcutSettingsTest, OpenKeyboardShortcutsTriesEveryProgramFoundAndSaysSoWhenNoneStarted)
{
    installedPrograms = {QStringLiteral("gnome-control-center"), QStringLiteral("systemsettings")};
    const QString notice = QStringLiteral("The desktop's keyboard settings did not open.");
    const struct {
        QStringList failing;
        bool told;
    } cases[] = {
        {{QStringLiteral("gnome-control-center")}, false},
        {{QStringLiteral("gnome-control-center"), QStringLiteral("systemsettings")}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failing.join(' ').toStdString());
        // The fake start reports failure for these names. With only the first failing, the second
        // start succeeds and no message appears; with both failing the list runs out and the page
        // says so.
        failingPrograms = c.failing;
        startedPrograms.clear();
        desktop().ignoreChanges(30);
        use({{HotkeyAction::area, print}});
        ShortcutSettings page(env);
        page.openKeyboardSettings();
        const std::vector<std::pair<QString, QStringList>> bothTried{
            {QStringLiteral("/usr/bin/gnome-control-center"), {QStringLiteral("keyboard")}},
            {QStringLiteral("/usr/bin/systemsettings"), {QStringLiteral("kcm_keys")}}};
        EXPECT_EQ(startedPrograms, bothTried);
        bool told = false;
        // The page is never shown, so the label is asked whether it would be visible if the page
        // were.
        for (const QLabel* label : page.findChildren<QLabel*>())
            told = told || (label->text() == notice && label->isVisibleTo(&page));
        EXPECT_EQ(told, c.told);
    }
}

TEST_F(ShortcutSettingsTest, OpenKeyboardShortcutsPassesOverAProgramThatEndsWithAFailureAtOnce)
{
    // Stand-ins for the two settings programs on the search path: each notes its arguments,
    // then ends as told (GNOME's own ends with a failure at once outside GNOME).
    QTemporaryDir bin;
    ASSERT_TRUE(bin.isValid());
    const QByteArray path = qgetenv("PATH");
    // The search path is replaced, not extended, so settings programs installed on the machine
    // cannot be found and started. The scripts still run, as they name /bin/sh in full and echo is
    // built into the shell.
    qputenv("PATH", QFile::encodeName(bin.path()));
    // Puts the path back on every way out, including an assertion that returns early.
    const auto restorePath = qScopeGuard([&] { qputenv("PATH", path); });
    const auto install = [&](const QString& name, int exitCode) {
        const QString script = bin.filePath(name);
        // $0 is the script's own path, so systemsettings writes to systemsettings.ran beside it.
        // Each run adds a line, so an unwanted second start would show up in the comparison.
        TestSupport::writeFile(script, "#!/bin/sh\necho \"$@\" >> \"$0.ran\"\nexit " + QByteArray::number(exitCode) + "\n");
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    };
    const auto ran = [&](const QString& name) { return TestSupport::readFile(bin.filePath(name + QStringLiteral(".ran"))); };
    const QString notice = QStringLiteral("The desktop's keyboard settings did not open.");
    const auto told = [&](const ShortcutSettings& page) {
        for (const QLabel* label : page.findChildren<QLabel*>()) {
            if (label->text() == notice && label->isVisibleTo(&page))
                return true;
        }
        return false;
    };
    // An ending is told when it comes; the settle time only bounds a program that keeps running.
    env.keyboardSettings = DesktopKeyboardSettings::system(20000);
    desktop().ignoreChanges(30);
    use({{HotkeyAction::area, print}});

    // The first program is found and starts, but ends with 1; only that ending tells the page to
    // go on to the second.
    install(QStringLiteral("gnome-control-center"), 1);
    install(QStringLiteral("systemsettings"), 0);
    {
        ShortcutSettings page(env);
        ASSERT_TRUE(page.openKeyboardButton().isVisibleTo(&page));
        page.openKeyboardSettings();
        EXPECT_TRUE(TestSupport::waitUntil([&] { return ran(QStringLiteral("systemsettings")) == "kcm_keys\n"; }, 20000))
            << "Plasma's settings were not tried after GNOME's failed";
        EXPECT_EQ(ran(QStringLiteral("gnome-control-center")), "keyboard\n");
        EXPECT_FALSE(told(page));
    }

    // Neither comes up: the page says so.
    QFile::remove(bin.filePath(QStringLiteral("gnome-control-center.ran")));
    // The notes are added to, so a line left from the first half would make the comparisons below
    // fail with two lines.
    QFile::remove(bin.filePath(QStringLiteral("systemsettings.ran")));
    install(QStringLiteral("systemsettings"), 1);
    ShortcutSettings page(env);
    page.openKeyboardSettings();
    EXPECT_TRUE(TestSupport::waitUntil([&] { return told(page); }, 20000)) << "no word that nothing opened";
    EXPECT_EQ(ran(QStringLiteral("gnome-control-center")), "keyboard\n");
    EXPECT_EQ(ran(QStringLiteral("systemsettings")), "kcm_keys\n");
}

TEST_F(ShortcutSettingsTest, ABurstOfChangesReadsTheDesktopOnce)
{
    ShortcutSettings page(env);
    // Counted from here, so the queries made while the page was built are left out.
    const int start = desktop().queries();
    // What Restore Defaults or a second window writes: several chords in one go.
    for (const HotkeyAction action : {HotkeyAction::area, HotkeyAction::window, HotkeyAction::history, HotkeyAction::selfTimer})
        setHotkeyCombo(action, std::nullopt, defaults());
    EXPECT_EQ(desktop().queries(), start) << "nothing is asked before the page redraws";
    QCoreApplication::processEvents();
    // A read per change could cost 4 times 6, or 24 queries; one redraw for the whole burst keeps
    // it at 6 or fewer.
    EXPECT_LE(desktop().queries() - start, 6) << "three states and three bindings, once";
    EXPECT_TRUE(page.restoreDefaultsButton().isEnabled());
}

// Needs no fixture, as the list is made by a static function from the chords alone, in the order
// given. One chord gets no "and", and two get no comma.
TEST(ShortcutChordList, JoinsWithCommasAndAFinalAnd)
{
    EXPECT_EQ(ShortcutSettings::chordList({}), "");
    EXPECT_EQ(ShortcutSettings::chordList({print}), "Print");
    EXPECT_EQ(ShortcutSettings::chordList({altPrint, print}), "Alt+Print and Print");
    EXPECT_EQ(ShortcutSettings::chordList({altPrint, print, shiftPrint}), "Alt+Print, Print and Shift+Print");
}

} // namespace
