/*
 * Checks system-wide keys on a real X server: XcbGlobalKeys is driven directly or through
 * GlobalHotkeyManager, while the key strokes come from the xdotool program. The fixture connects
 * one XcbGlobalKeys per test, installs it in the services and collects the ids its handlers report
 * in presses and releases. OtherXClient and TestWindow play the other clients, which hold grabs,
 * change the keymap or have the keyboard focus. Events arrive asynchronously, so a test waits for
 * what it expects and calls settle() before it asserts that nothing more came.
 */
#include "App/Services/GlobalHotkeyManager.h"
#include "OtherXClient.h"
#include "TestWindow.h"
#include "Platform/DefaultsStore.h"
#include "Platform/KeyCodes.h"
#include "Platform/Services.h"
#include "Platform/X11/XcbGlobalKeys.h"
#include "Settings/Preferences.h"

#include "common/TestSupport.h"

#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using Platform::GlobalKeys;
using Platform::X11::XcbGlobalKeys;

constexpr GlobalKeys::Owner kOwner = GlobalKeys::owner("TEST");
constexpr std::uint32_t kF5 = 96, kF6 = 97, kF9 = 101, kQ = 12, kSpace = 49;
// The id settle() gives to F9. It erases this id from both lists, so a test must not use it for a
// key of its own.
constexpr std::uint32_t kMarker = 999;
constexpr std::uint32_t kF5Keysym = 0xffc2;

// Sends input through XTest, as a user at the keyboard would.
bool xdotool(const QStringList& arguments)
{
    // False also when xdotool cannot be started, crashes or takes over 10 seconds, so a stroke
    // that was not sent fails at the caller's own assertion.
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

class GlobalKeysX11 : public testing::Test {
protected:
    void SetUp() override
    {
        display = qgetenv("DISPLAY");
        if (display.isEmpty())
            GTEST_SKIP() << "no X server: DISPLAY is not set";
        // Xvfb resets itself when its last client leaves, refusing connections meanwhile; one
        // connection held for the whole run keeps it up between tests.
        static OtherXClient keepAlive(display);
        keys = std::make_shared<XcbGlobalKeys>(display);
        if (!keys->isConnected())
            GTEST_SKIP() << "no X server reachable at " << display.constData();
        Platform::services().install<GlobalKeys>(keys);
        keys->setHandlers(kOwner, {.pressed = [this](std::uint32_t id) { presses.push_back(id); },
                                      .released = [this](std::uint32_t id) { releases.push_back(id); }});
    }

    void TearDown() override
    {
        if (keys) {
            Platform::services().uninstall<GlobalKeys>();
            // The handlers set in SetUp hold this fixture's address, so they have to be replaced
            // before it is destroyed.
            keys->setHandlers(kOwner, {});
        }
    }

    // Lets every event that is on its way arrive: a key pressed after them comes after them,
    // as the server keeps the order of what it sends one client.
    void settle()
    {
        ASSERT_EQ(keys->registerKey(kF9, 0, kOwner, kMarker), GlobalKeys::Status::ok);
        ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("F9")}));
        // Waits for the release, the later of the two events, so that neither can turn up in the
        // lists after the marker is erased.
        const bool arrived = TestSupport::waitUntil(
            [&] { return std::ranges::find(releases, kMarker) != releases.end(); }, 30000);
        // Clears up before the assertion, so that even a timeout leaves no F9 registered and no
        // marker in the lists.
        keys->unregisterKey(kOwner, kMarker);
        std::erase(presses, kMarker);
        std::erase(releases, kMarker);
        ASSERT_TRUE(arrived) << "a key pressed last never came";
    }

    QByteArray display;
    std::shared_ptr<XcbGlobalKeys> keys;
    std::vector<std::uint32_t> presses;
    std::vector<std::uint32_t> releases;
};

TEST_F(GlobalKeysX11, AreaChordRunsTheActionOnce)
{
    Preferences::registerDefaults(Platform::services().get<Platform::DefaultsStore>());
    GlobalHotkeyManager manager;
    std::vector<HotkeyAction> performed;
    manager.setPerformer([&](HotkeyAction action) { performed.push_back(action); });
    manager.setSystemChordSync({});
    manager.registerAll();
    ASSERT_EQ(manager.registeredIds().size(), 8u) << "every default chord is free on a bare server";

    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+shift+4")}));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !performed.empty(); }));
    settle();
    EXPECT_EQ(performed, std::vector{HotkeyAction::area});

    // With Caps Lock on the chord still works.
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Caps_Lock"), QStringLiteral("ctrl+shift+3"), QStringLiteral("Caps_Lock")}));
    // The second Caps_Lock of the stroke turns the lock off again, so the strokes that follow are
    // sent without it.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return performed.size() == 2; }));
    EXPECT_EQ(performed.back(), HotkeyAction::fullScreen);

    // Unregistered, the chord no longer reaches us.
    manager.unregisterAll();
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+shift+4")}));
    settle();
    EXPECT_EQ(performed.size(), 2u);
}

TEST_F(GlobalKeysX11, HeldKeyGivesOnePressAndOneRelease)
{
    ASSERT_EQ(keys->registerKey(kF5, 0, kOwner, 5), GlobalKeys::Status::ok);

    ASSERT_TRUE(xdotool({QStringLiteral("keydown"), QStringLiteral("F5")}));
    // Long past the server's auto-repeat delay.
    QTest::qWait(1500);
    ASSERT_TRUE(xdotool({QStringLiteral("keyup"), QStringLiteral("F5")}));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !releases.empty(); }));
    settle();
    // X reports auto-repeat as further press and release events of the held key; passed on, they
    // would put more than one 5 in the lists.
    EXPECT_EQ(presses, std::vector<std::uint32_t>{5});
    EXPECT_EQ(releases, std::vector<std::uint32_t>{5});
}

// Space held only for a peek: typed into the window that has the keyboard, every space arrives
// there in its place and none is reported; held, it is ours.
TEST_F(GlobalKeysX11, AHeldOnlyKeyLetsTapsThroughInOrderAndReportsAHold)
{
    xcb_connection_t* connection = xcb_connect(display.constData(), nullptr);
    ASSERT_FALSE(xcb_connection_has_error(connection));
    {
        TestWindow typist(connection, QRect(40, 40, 200, 80), qRgb(0x30, 0x60, 0x90), false);
        typist.watchKeys();
        typist.map();
        // X gives the focus only to a viewable window, hence after map().
        xcb_set_input_focus(connection, XCB_INPUT_FOCUS_POINTER_ROOT, typist.id(), XCB_CURRENT_TIME);
        typist.sync();
        ASSERT_EQ(keys->registerHeldKey(kSpace, 0, kOwner, 49, 250), GlobalKeys::Status::ok);

        const QByteArray text("echo one two three a b c d");
        ASSERT_TRUE(xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), QString::fromLatin1(text)}));
        // The text has 26 characters, 7 of them spaces. The wait ends at that many or more, so a
        // space delivered twice is caught by the exact comparison after settle().
        EXPECT_TRUE(TestSupport::waitUntil([&] { return typist.typed().size() >= text.size(); }, 30000));
        settle();
        EXPECT_EQ(typist.typed(), text);
        EXPECT_TRUE(presses.empty()) << "a tap was reported";

        ASSERT_TRUE(xdotool({QStringLiteral("keydown"), QStringLiteral("space")}));
        // The hold must be reported while space is still down; the key goes up only after this
        // wait.
        EXPECT_TRUE(TestSupport::waitUntil([&] { return presses == std::vector<std::uint32_t>{49}; }, 10000));
        ASSERT_TRUE(xdotool({QStringLiteral("keyup"), QStringLiteral("space")}));
        EXPECT_TRUE(TestSupport::waitUntil([&] { return releases == std::vector<std::uint32_t>{49}; }, 10000));
        // Typing goes on as before once it is let go.
        ASSERT_TRUE(xdotool({QStringLiteral("type"), QStringLiteral("x y")}));
        // Just the three new characters follow the text: the held space left nothing in the
        // window.
        EXPECT_TRUE(TestSupport::waitUntil([&] { return typist.typed() == text + "x y"; }, 30000)) << typist.typed().constData();
        keys->unregisterKey(kOwner, 49);
    }
    xcb_disconnect(connection);
}

TEST_F(GlobalKeysX11, EachOwnerHearsOnlyItsOwnKeys)
{
    std::vector<std::uint32_t> otherPresses;
    const GlobalKeys::Owner other = GlobalKeys::owner("MVPK");
    keys->setHandlers(other, {.pressed = [&](std::uint32_t id) { otherPresses.push_back(id); }, .released = {}});
    // Both owners use id 49, for different keys: an id has to be unique only within its owner. The
    // key itself is not shared, so F6 is refused to a second owner even under the unused id 50.
    ASSERT_EQ(keys->registerKey(kF5, 0, kOwner, 49), GlobalKeys::Status::ok);
    ASSERT_EQ(keys->registerKey(kF6, 0, other, 49), GlobalKeys::Status::ok);
    EXPECT_EQ(keys->registerKey(kF6, 0, kOwner, 50), GlobalKeys::Status::alreadyRegistered);

    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("F6")}));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !otherPresses.empty(); }));
    settle();
    EXPECT_TRUE(presses.empty());
    EXPECT_EQ(otherPresses, std::vector<std::uint32_t>{49});
    keys->unregisterKey(other, 49);
    // The handler refers to otherPresses, a local of this test, while keys lives on until after
    // it.
    keys->setHandlers(other, {});
}

TEST_F(GlobalKeysX11, ChordHeldByAnotherClientFailsToRegister)
{
    OtherXClient other(display);
    ASSERT_TRUE(other.isConnected());
    const auto q = other.keycodeOf('q');
    ASSERT_TRUE(q);
    const std::uint16_t ctrlAlt = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1;
    ASSERT_TRUE(other.grabKey(*q, ctrlAlt));

    // Command and option stand for Control and Mod1 here, so this asks for the very combination
    // the other client has grabbed.
    EXPECT_EQ(keys->registerKey(kQ, Platform::ChordModifier::command | Platform::ChordModifier::option, kOwner, 1),
        GlobalKeys::Status::heldElsewhere);
    // Nothing of the failed registration stays grabbed: its Caps Lock variant is free.
    OtherXClient third(display);
    EXPECT_TRUE(third.grabKey(*q, ctrlAlt | XCB_MOD_MASK_LOCK));
    // The registration that has to succeed below needs the Caps Lock variant too, so this grab
    // goes first.
    third.ungrabKey(*q, ctrlAlt | XCB_MOD_MASK_LOCK);

    other.ungrabKey(*q, ctrlAlt);
    EXPECT_EQ(keys->registerKey(kQ, Platform::ChordModifier::command | Platform::ChordModifier::option, kOwner, 1),
        GlobalKeys::Status::ok);
}

TEST_F(GlobalKeysX11, KeymapChangeGrabsTheKeyWhereItNowIs)
{
    OtherXClient other(display);
    ASSERT_TRUE(other.isConnected());
    const auto original = other.keycodeOf(kF5Keysym);
    const auto spare = other.unusedKeycode();
    ASSERT_TRUE(original && spare);
    ASSERT_EQ(keys->registerKey(kF5, 0, kOwner, 5), GlobalKeys::Status::ok);

    // F5 moves to another key.
    other.remap(*original, 0);
    other.remap(*spare, kF5Keysym);
    settle();
    // The outcome is kept and asserted only after the keymap is put back: the map belongs to the
    // server, and returning early would leave F5 moved for later tests. If nothing was sent, the
    // 30 second wait is left out.
    const bool sent = xdotool({QStringLiteral("key"), QStringLiteral("F5")});
    const bool arrived = sent && TestSupport::waitUntil([&] { return !presses.empty(); }, 30000);
    other.remap(*spare, 0);
    other.remap(*original, kF5Keysym);
    settle();

    ASSERT_TRUE(sent);
    EXPECT_TRUE(arrived);
    EXPECT_EQ(presses, std::vector<std::uint32_t>{5});
}

} // namespace
