/*
 * Tests how the application switches off the desktop's own screenshot shortcuts when its chords
 * clash with them, and how it gives them back. The manager compares the chords in the settings
 * with the desktop's bindings, switches off the matching ones and stores their ids in a list. The
 * list tells its own changes from the user's, also in a later run. Registering the hot keys runs
 * the sync, so a changed chord takes effect only after registering again. The tests compare three
 * things: the returned status, the shortcuts that are off, and the stored list.
 */
#include "App/Services/GlobalHotkeyManager.h"
#include "App/Services/SystemShortcutManager.h"

#include "Platform/DefaultsStore.h"
#include "Platform/Fake/FakeServices.h"
#include "Platform/Fake/FakeGlobalKeys.h"
#include "Platform/Fake/FakeSystemScreenshotKeys.h"
#include "Platform/Services.h"
#include "Platform/SessionEvents.h"
#include "Settings/HotkeyChords.h"
#include "Settings/PreferenceKeys.h"
#include "Settings/Preferences.h"

#include <gtest/gtest.h>

namespace {

using Platform::Fake::FakeSystemScreenshotKeys;
using Status = SystemShortcutManager::Status;
using Ids = std::set<std::int32_t>;
constexpr std::uint32_t kCommandShift = KeyCombo::command | KeyCombo::shift;
constexpr std::uint32_t kPrint = Platform::kPrintScreenKeyCode;

class SystemShortcutManagerTest : public testing::Test {
protected:
    void SetUp() override { Preferences::registerDefaults(defaults()); }

    static Platform::DefaultsStore& defaults() { return Platform::services().get<Platform::DefaultsStore>(); }
    static FakeSystemScreenshotKeys& system() { return Platform::services().get<FakeSystemScreenshotKeys>(); }

    static QVariant persisted() { return defaults().object(PreferenceKeys::disabledNativeHotKeys); }
    // Builds the ids as qint64 inside a QVariantList, the form in which the stored list is
    // compared.
    static QVariant list(std::initializer_list<qint64> ids)
    {
        QVariantList out;
        for (const qint64 id : ids)
            out.append(id);
        return out;
    }
    // Asks the fake desktop itself and not the stored list, so a test can notice when the two
    // disagree.
    static Ids off()
    {
        Ids ids;
        for (const std::int32_t id : {28, 30, 184}) {
            if (!system().isEnabled(id))
                ids.insert(id);
        }
        return ids;
    }

    // The desktop set up with the chords of the first three defaults.
    static void bindLikeTheDefaults()
    {
        system().setBinding(28, {KeyCombo{20, kCommandShift}.stored()});
        system().setBinding(30, {KeyCombo{21, kCommandShift}.stored()});
        system().setBinding(184, {KeyCombo{23, kCommandShift}.stored()});
    }

    // A hot-key manager over the fakes whose registration syncs through `shortcuts`.
    void registerWith(GlobalHotkeyManager& manager)
    {
        manager.setPerformer([](HotkeyAction) {});
        // The sync goes through the fixture's manager, so a test can register here and then call
        // that same manager directly.
        manager.setSystemChordSync([this] { shortcuts.syncOwnership(); });
        manager.registerAll();
    }

    SystemShortcutManager shortcuts;
};

TEST_F(SystemShortcutManagerTest, ChordsEqualToTheBindingsTakeThemAndChangingOneGivesItBack)
{
    bindLikeTheDefaults();
    GlobalHotkeyManager manager;
    registerWith(manager);
    EXPECT_EQ(off(), (Ids{28, 30, 184}));
    EXPECT_EQ(persisted(), list({28, 30, 184}));

    // Moves the area tool off the chord bound to 30. Registering again then gives 30 back, while
    // 28 and 184 still match and stay off.
    setHotkeyCombo(HotkeyAction::area, KeyCombo{0, KeyCombo::control | KeyCombo::option});
    manager.unregisterAll();
    manager.registerAll();
    EXPECT_EQ(off(), (Ids{28, 184}));
    EXPECT_EQ(persisted(), list({28, 184}));

    // An empty target means that nothing is wanted, so what is still held is given back.
    EXPECT_EQ(shortcuts.reconcile({}), Status::released);
    EXPECT_EQ(off(), Ids{});
    EXPECT_EQ(persisted(), list({}));
}

TEST_F(SystemShortcutManagerTest, ReconcileTable)
{
    struct Case {
        const char* name;
        Ids userOff; // switched off in the desktop's own settings
        QVariant listBefore;
        Ids target;
        Status status;
        Ids offAfter;
        QVariant listAfter;
    };
    // In the second case the user had 184 off. All three are wanted, so 28 and 30 are switched
    // off, but only these two are listed; 184 will not be switched on later as if it were ours.
    // The cases with a string or a fraction read as an empty list, so 30 counts as the user's
    // choice and stays off.
    const Case cases[] = {
        {"takes what is on", {}, {}, {28, 30, 184}, Status::holding, {28, 30, 184}, list({28, 30, 184})},
        {"never records a shortcut the user had off", {184}, {}, {28, 30, 184}, Status::holding, {28, 30, 184}, list({28, 30})},
        {"gives back what an earlier run left", {30}, list({30}), {}, Status::released, {}, list({})},
        {"keeps what it holds without asking again", {30}, list({30}), {30}, Status::holding, {30}, list({30})},
        {"a list that is no list of integers reads as empty", {30}, QStringLiteral("30"), {}, Status::released, {30}, list({})},
        {"fractions are not integers", {30}, QVariantList{30.5}, {}, Status::released, {30}, list({})},
        {"nothing to take, nothing held", {}, {}, {}, Status::released, {}, list({})},
    };
    for (const Case& c : cases) {
        // New fakes for each case, so neither settings nor shortcut states carry over. The manager
        // is made after them for the same reason.
        Platform::Fake::installFakeServices();
        SystemShortcutManager manager;
        for (const std::int32_t id : c.userOff)
            system().setState(id, false);
        if (c.listBefore.isValid())
            defaults().set(PreferenceKeys::disabledNativeHotKeys, c.listBefore);

        EXPECT_EQ(manager.reconcile(c.target), c.status) << c.name;
        EXPECT_EQ(off(), c.offAfter) << c.name;
        EXPECT_EQ(persisted(), c.listAfter) << c.name;
    }
}

TEST_F(SystemShortcutManagerTest, SyncFollowsTheBindingsAsTheyStand)
{
    using Chords = std::vector<std::pair<HotkeyAction, KeyCombo>>;
    struct Case {
        const char* name;
        Chords chords; // set over the defaults
        std::vector<std::pair<std::int32_t, KeyCombo>> rebound; // the user's own bindings
        Status status;
        Ids offAfter;
    };
    // Without changes 30 is bound to Print, 28 to Shift+Print and 184 to Alt+Print, the last
    // written with the option modifier. Key and modifiers both have to match: Print with command
    // releases nothing to us. The user's bindings count as well, so 30 moved onto the area tool's
    // default chord is taken, and 30 moved away from Print is left alone.
    const Case cases[] = {
        {"the defaults clash with none of GNOME's bindings", {}, {}, Status::released, {}},
        {"Print takes the area tool", {{HotkeyAction::area, {kPrint, 0}}}, {}, Status::holding, {30}},
        {"Shift+Print and Alt+Print take theirs",
         {{HotkeyAction::fullScreen, {kPrint, KeyCombo::shift}}, {HotkeyAction::window, {kPrint, KeyCombo::option}}},
         {},
         Status::holding,
         {28, 184}},
        {"another modifier is another chord", {{HotkeyAction::area, {kPrint, KeyCombo::command}}}, {}, Status::released, {}},
        {"a binding the user moved onto a default chord", {}, {{30, {21, kCommandShift}}}, Status::holding, {30}},
        {"a binding the user moved away from Print", {{HotkeyAction::area, {kPrint, 0}}}, {{30, {0, KeyCombo::control}}}, Status::released, {}},
    };
    for (const Case& c : cases) {
        Platform::Fake::installFakeServices();
        Preferences::registerDefaults(defaults());
        for (const auto& [action, chord] : c.chords)
            setHotkeyCombo(action, chord);
        for (const auto& [id, chord] : c.rebound)
            system().setBinding(id, {chord.stored()});
        SystemShortcutManager manager;

        EXPECT_EQ(manager.syncOwnership(), c.status) << c.name;
        EXPECT_EQ(off(), c.offAfter) << c.name;
        // The ids come out of a set and so in ascending order, which the stored list has to match.
        QVariantList expected;
        for (const std::int32_t id : c.offAfter)
            expected.append(qint64(id));
        EXPECT_EQ(persisted(), QVariant(expected)) << c.name;
        // What we took still counts as bound, so holding it is stable.
        EXPECT_EQ(manager.syncOwnership(), c.status) << c.name;
        // One change for each shortcut taken. The second sync would raise the number if it
        // switched anything again.
        EXPECT_EQ(system().changes().size(), c.offAfter.size()) << c.name;
    }
}

TEST_F(SystemShortcutManagerTest, FailedChangesAreReportedAndRetriedLater)
{
    // A shortcut that answers success yet stays on is not held.
    system().ignoreChanges(28);
    system().failChanges(30);
    EXPECT_EQ(shortcuts.reconcile({28, 30, 184}), Status::failed);
    // 28 still reads as on and 30 refused the change, so only 184 is listed. Listing the others
    // would claim shortcuts that are not held.
    EXPECT_EQ(persisted(), list({184}));

    // A give-back that fails stays in the list, so a later call tries again.
    Platform::Fake::installFakeServices();
    SystemShortcutManager later;
    defaults().set(PreferenceKeys::disabledNativeHotKeys, list({30, 184}));
    // The states match the list, as if an earlier run had taken both; then giving back works for
    // 30 and fails for 184.
    system().setState(30, false);
    system().setState(184, false);
    system().failChanges(184);
    EXPECT_EQ(later.reconcile({}), Status::failed);
    EXPECT_EQ(persisted(), list({184}));
    EXPECT_EQ(off(), Ids{184});
}

TEST_F(SystemShortcutManagerTest, WithoutTheDesktopsSwitchNothingChanges)
{
    system().setAvailable(false);
    defaults().set(PreferenceKeys::disabledNativeHotKeys, list({30}));
    EXPECT_EQ(shortcuts.syncOwnership(), Status::failed);
    EXPECT_EQ(shortcuts.reconcile({}), Status::failed);
    EXPECT_EQ(shortcuts.forceEnableAllNative(), Status::failed);
    EXPECT_TRUE(system().changes().empty());
    // The list must survive while the switch is missing, or 30 could not be given back later.
    EXPECT_EQ(persisted(), list({30}));

    // The application's own chords register all the same.
    GlobalHotkeyManager manager;
    registerWith(manager);
    // The sync fails here, yet the chords are registered: the one does not wait for the other's
    // success.
    EXPECT_EQ(Platform::services().get<Platform::Fake::FakeGlobalKeys>().registrations().size(), 8u);
}

TEST_F(SystemShortcutManagerTest, SyncTakesOnlyWithScreenAccessOrAfterTheFirstRun)
{
    bindLikeTheDefaults();
    // Starts as an earlier run would have left it, with all three switched off and listed.
    defaults().set(PreferenceKeys::disabledNativeHotKeys, list({28, 30, 184}));
    for (const std::int32_t id : {28, 30, 184})
        system().setState(id, false);

    shortcuts.setScreenAccessCheck([] { return false; });
    // With neither screen access nor a finished first run, the sync gives back what is held, even
    // though the chords match.
    EXPECT_EQ(shortcuts.syncOwnership(), Status::released);
    EXPECT_EQ(off(), Ids{});

    // Either condition is enough: here the first run is done without access, and below there is
    // access without a finished first run.
    defaults().set(PreferenceKeys::hasCompletedOnboarding, true);
    EXPECT_EQ(shortcuts.syncOwnership(), Status::holding);
    EXPECT_EQ(off(), (Ids{28, 30, 184}));

    defaults().set(PreferenceKeys::hasCompletedOnboarding, false);
    shortcuts.setScreenAccessCheck([] { return true; });
    EXPECT_EQ(shortcuts.syncOwnership(), Status::holding);
}

TEST_F(SystemShortcutManagerTest, ForceEnableSwitchesAllOnThenReRegistrationTakesTheClaimedOnes)
{
    bindLikeTheDefaults();
    system().setState(184, false); // the user's own choice, overridden on request
    // Without a chord, full screen and window claim nothing, so only the area tool's 30 is taken.
    setHotkeyCombo(HotkeyAction::fullScreen, std::nullopt);
    setHotkeyCombo(HotkeyAction::window, std::nullopt);
    GlobalHotkeyManager manager;
    registerWith(manager);
    EXPECT_EQ(persisted(), list({30}));

    // Also switches on 184, which was not in the list, so here the user's own setting is
    // overridden too.
    EXPECT_EQ(shortcuts.forceEnableAllNative(), Status::released);
    EXPECT_EQ(off(), Ids{});
    EXPECT_EQ(persisted(), list({}));

    manager.unregisterAll();
    manager.registerAll();
    // 184 stays on this time: no chord claims it, and the user's earlier choice was not kept.
    EXPECT_EQ(off(), Ids{30});
    EXPECT_EQ(persisted(), list({30}));

    // The request to switch 28 on is accepted without effect. The result is judged by the state
    // afterwards, so the call reports failure.
    system().ignoreChanges(28);
    system().setState(28, false);
    EXPECT_EQ(shortcuts.forceEnableAllNative(), Status::failed);
}

TEST_F(SystemShortcutManagerTest, WakeAndSessionActivationReRegister)
{
    bindLikeTheDefaults();
    GlobalHotkeyManager manager;
    registerWith(manager);
    shortcuts.startMaintaining(manager);
    auto& events = Platform::services().get<Platform::SessionEvents>();

    // Someone else gave the shortcut back while we slept.
    system().setState(30, true);
    // State and list are changed together, so 30 looks like a shortcut that was properly given
    // back and has to be taken anew.
    defaults().set(PreferenceKeys::disabledNativeHotKeys, list({28, 184}));
    emit events.didWake();
    // The first registration counts as 1, the wake makes it 2, and the session becoming active
    // makes it 3.
    EXPECT_EQ(manager.revision(), 2);
    EXPECT_EQ(off(), (Ids{28, 30, 184}));
    EXPECT_EQ(Platform::services().get<Platform::Fake::FakeGlobalKeys>().registrations().front().id, 9u);

    emit events.sessionDidBecomeActive();
    EXPECT_EQ(manager.revision(), 3);
}

} // namespace
