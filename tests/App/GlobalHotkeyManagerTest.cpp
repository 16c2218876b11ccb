/*
 * Drives GlobalHotkeyManager against a fake of the system's global keys and checks which chords it
 * holds, under which ids, and what a press leads to. A test registers the chords, presses a key
 * code with modifiers on the fake, then runs the event loop, since the trace starts during the
 * press but the action runs on a later turn. Ids keep climbing across re-registrations, so a
 * number from an earlier round is never mistaken for a current one.
 */
#include "App/Services/GlobalHotkeyManager.h"

#include "Platform/DefaultsStore.h"
#include "Platform/Fake/FakeGlobalKeys.h"
#include "Platform/Services.h"
#include "Settings/HotkeyChords.h"
#include "Settings/Preferences.h"

#include "common/TestSupport.h"

#include <gtest/gtest.h>

namespace {

using Platform::Fake::FakeGlobalKeys;
using Platform::GlobalKeys;

constexpr std::uint32_t kCommandShift = KeyCombo::command | KeyCombo::shift;
constexpr GlobalKeys::Owner kPeek = GlobalKeys::owner("MVPK");

class GlobalHotkeyManagerTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Gives the actions their default chords; a test that wants another chord, or none,
        // overrides it with setHotkeyCombo before registering.
        Preferences::registerDefaults(Platform::services().get<Platform::DefaultsStore>());
        manager.setPerformer([this](HotkeyAction action) { performed.push_back(action); });
        manager.setPressObserver([this] { ++traceStarts; });
        manager.setSystemChordSync([this] { ++syncs; });
    }

    static FakeGlobalKeys& keys() { return Platform::services().get<FakeGlobalKeys>(); }

    // The ids of the live registrations, in registration order.
    static std::vector<std::uint32_t> liveIds()
    {
        std::vector<std::uint32_t> ids;
        for (const auto& r : keys().registrations())
            ids.push_back(r.id);
        return ids;
    }

    // Delivers the actions that presses have queued. Tests expecting no action call it too, as
    // performed would be empty before this turn even if one were waiting.
    void runQueued() { QCoreApplication::processEvents(); }

    GlobalHotkeyManager manager;
    std::vector<HotkeyAction> performed;
    int traceStarts = 0;
    int syncs = 0;
};

TEST_F(GlobalHotkeyManagerTest, FirstRegistrationGivesIdsOneToEightInDeclaredOrder)
{
    manager.registerAll();

    const auto& registrations = keys().registrations();
    ASSERT_EQ(registrations.size(), 8u);
    for (std::size_t i = 0; i < registrations.size(); ++i) {
        // Ids follow the declared order starting at one, so index 0 has id 1 and index 7 has id 8.
        const HotkeyAction action = allCases<HotkeyAction>()[i];
        const auto combo = KeyCombo::fromStored(hotkeyDefaultStoredChord(action));
        EXPECT_EQ(registrations[i].id, i + 1);
        EXPECT_EQ(registrations[i].owner, GlobalHotkeyManager::signature);
        EXPECT_EQ(registrations[i].keyCode, combo->keyCode);
        EXPECT_EQ(registrations[i].modifiers, combo->carbonModifiers);
    }
    EXPECT_EQ(manager.revision(), 1);
    EXPECT_EQ(syncs, 1);
}

TEST_F(GlobalHotkeyManagerTest, PressRunsTheActionOnALaterTurnAndStartsTheTrace)
{
    manager.registerAll();

    ASSERT_TRUE(keys().press(15, KeyCombo::control | KeyCombo::option)); // history
    EXPECT_EQ(traceStarts, 1);
    EXPECT_TRUE(performed.empty()) << "the action waits for the main loop";
    // Pressed while the history action is still queued, so the check below also proves that
    // actions run in press order.
    ASSERT_TRUE(keys().press(21, kCommandShift)); // area
    runQueued();
    EXPECT_EQ(performed, (std::vector{HotkeyAction::history, HotkeyAction::area}));
    EXPECT_EQ(traceStarts, 2);
}

TEST_F(GlobalHotkeyManagerTest, ReRegistrationContinuesIdsAndForgetsOldOnes)
{
    manager.registerAll();
    manager.unregisterAll();
    EXPECT_TRUE(keys().registrations().empty());

    setHotkeyCombo(HotkeyAction::window, std::nullopt); // no chord: no id used up
    manager.registerAll();
    // The first round used 1 to 8. Seven actions still have a chord, so this round takes 9 to 15.
    EXPECT_EQ(liveIds(), (std::vector<std::uint32_t>{9, 10, 11, 12, 13, 14, 15}));
    EXPECT_FALSE(keys().find(23, kCommandShift));
    EXPECT_EQ(manager.revision(), 2);
}

TEST_F(GlobalHotkeyManagerTest, RefusedChordUsesUpItsIdAndTheOthersStillRegister)
{
    keys().holdElsewhere(20, kCommandShift); // full screen
    manager.registerAll();
    // Full screen is second in order, so its refused attempt spends id 2 and the next action gets
    // 3.
    EXPECT_EQ(liveIds(), (std::vector<std::uint32_t>{1, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(manager.revision(), 1);
}

TEST_F(GlobalHotkeyManagerTest, PausedRegistersNothingAndLeavesSystemChordsAlone)
{
    manager.setPaused(true);
    manager.registerAll();
    EXPECT_TRUE(keys().attempts().empty());
    EXPECT_EQ(syncs, 0);
    EXPECT_EQ(manager.revision(), 1);

    manager.setPaused(false);
    manager.unregisterAll();
    manager.registerAll();
    // The paused pass took no ids but did raise the revision, so numbering starts at 1 here while
    // the revision reaches 2.
    EXPECT_EQ(liveIds().front(), 1u);
    EXPECT_EQ(manager.revision(), 2);
}

TEST_F(GlobalHotkeyManagerTest, ChordWrittenLaterTakesEffectOnlyAtReRegistration)
{
    manager.registerAll();
    // Key code 0 is a real key here, not a mark for "no chord"; clearing a chord takes
    // std::nullopt.
    setHotkeyCombo(HotkeyAction::area, KeyCombo{0, KeyCombo::control | KeyCombo::option});
    EXPECT_TRUE(keys().find(21, kCommandShift));
    EXPECT_FALSE(keys().find(0, KeyCombo::control | KeyCombo::option));

    manager.unregisterAll();
    manager.registerAll();
    EXPECT_FALSE(keys().find(21, kCommandShift));
    ASSERT_TRUE(keys().press(0, KeyCombo::control | KeyCombo::option));
    runQueued();
    EXPECT_EQ(performed, std::vector{HotkeyAction::area});
}

TEST_F(GlobalHotkeyManagerTest, SeventhReRegistrationLeavesThePeeksSpaceKeyToThePeek)
{
    int peekPresses = 0;
    // The right id adds 1 and any other adds 100, so a total of 1 means exactly one press with id
    // 49.
    keys().setHandlers(kPeek, {.pressed = [&](std::uint32_t id) { peekPresses += id == 49 ? 1 : 100; }, .released = {}});

    ASSERT_EQ(keys().registerKey(49, 0, kPeek, 49), GlobalKeys::Status::ok);

    manager.registerAll();
    for (int round = 1; round <= 7; ++round) {
        manager.unregisterAll();
        manager.registerAll();
        // Each round takes eight ids: round 6 starts at 6 * 8 + 1 = 49, the same number the peek's
        // key holds under its own owner.
        if (round == 6) {
            EXPECT_EQ(manager.registeredIds().at(HotkeyAction::area), 49u);
        }
    }
    // The peek's 49 comes first because it was registered before the manager's chords and outlives
    // each unregisterAll; round 7 adds 57 to 64.
    EXPECT_EQ(liveIds(), (std::vector<std::uint32_t>{49, 57, 58, 59, 60, 61, 62, 63, 64}));

    ASSERT_TRUE(keys().press(49, 0));
    runQueued();
    EXPECT_EQ(peekPresses, 1);
    EXPECT_TRUE(performed.empty()) << "another owner's id is not ours, whatever its number";
    EXPECT_EQ(traceStarts, 0);

    ASSERT_TRUE(keys().press(21, kCommandShift));
    runQueued();
    EXPECT_EQ(performed, std::vector{HotkeyAction::area});
    EXPECT_EQ(peekPresses, 1);
}

TEST_F(GlobalHotkeyManagerTest, StalePressOfAnUnregisteredIdIsIgnored)
{
    manager.registerAll();
    manager.unregisterAll();
    manager.registerAll();
    // A press of id 3 from before the re-registration, still on its way.
    ASSERT_EQ(keys().registerKey(96, 0, GlobalHotkeyManager::signature, 3), GlobalKeys::Status::ok);
    // The manager now holds ids 9 to 16, so id 3 arrives under its own signature yet matches no
    // action, and not even the trace starts.
    ASSERT_TRUE(keys().press(96, 0));
    runQueued();
    EXPECT_TRUE(performed.empty());
    EXPECT_EQ(traceStarts, 0);
}

TEST_F(GlobalHotkeyManagerTest, TwoQuickPressesRunTheActionTwice)
{
    manager.registerAll();
    keys().press(22, kCommandShift);
    keys().press(22, kCommandShift);
    runQueued();
    EXPECT_EQ(performed, (std::vector{HotkeyAction::lastArea, HotkeyAction::lastArea}));
}

TEST_F(GlobalHotkeyManagerTest, GoingAwayReleasesEveryChord)
{
    {
        GlobalHotkeyManager other;
        other.setSystemChordSync({});
        setHotkeyCombo(HotkeyAction::area, std::nullopt);
        other.registerAll();
        // Seven, not eight, because area has no chord. The fixture's own manager registers nothing
        // in this test, so the empty list after the block is down to the destructor of the local
        // one.
        EXPECT_EQ(keys().registrations().size(), 7u);
    }
    EXPECT_TRUE(keys().registrations().empty());
}

} // namespace
