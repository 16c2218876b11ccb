/*
 * Tests the object that takes the Space key from the system and hands its presses and releases to
 * handlers. The fake global keys record each registration and attempt, so the tests can see when
 * Space is held. Handlers run from the event loop and not within the key event, so a test has to
 * process events before it looks at what was heard.
 */
#include "App/Services/SpaceKeyRegistration.h"

#include "Platform/Fake/FakeGlobalKeys.h"
#include "Platform/Services.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

using Platform::Fake::FakeGlobalKeys;

FakeGlobalKeys& keys() { return Platform::services().get<FakeGlobalKeys>(); }

struct SpaceKeyRegistrationTest : testing::Test {
    SpaceKeyRegistration space;
    std::vector<bool> heard; // true: pressed
    void SetUp() override
    {
        space.setHandlers([this] { heard.push_back(true); }, [this] { heard.push_back(false); });
    }
};

TEST_F(SpaceKeyRegistrationTest, HoldsSpaceOnlyBetweenRegisterAndUnregister)
{
    EXPECT_FALSE(keys().press(49, 0)) << "Space reaches other programs until asked for";
    ASSERT_TRUE(space.registerKey());
    EXPECT_TRUE(space.registerKey()) << "a second call keeps the one registration";
    ASSERT_EQ(keys().registrations().size(), 1u);
    const auto r = keys().registrations().front();
    EXPECT_EQ(r.owner, SpaceKeyRegistration::peekOwner);
    EXPECT_EQ(r.id, 49u);
    EXPECT_EQ(r.modifiers, 0u);

    space.unregisterKey();
    EXPECT_FALSE(space.isRegistered());
    EXPECT_TRUE(keys().registrations().empty());
}

TEST_F(SpaceKeyRegistrationTest, PressAndReleaseArriveOnALaterTurnInOrder)
{
    ASSERT_TRUE(space.registerKey());
    keys().press(49, 0);
    keys().release(49, 0);
    EXPECT_TRUE(heard.empty()) << "not inside the key event";
    QCoreApplication::processEvents();
    EXPECT_EQ(heard, (std::vector<bool>{true, false}));
}

TEST_F(SpaceKeyRegistrationTest, AFailedRegistrationIsTriedAgain)
{
    keys().holdElsewhere(49, 0);
    EXPECT_FALSE(space.registerKey());
    EXPECT_FALSE(space.isRegistered());
    // Counted after the first failure, so the next call must add exactly one attempt: a failure is
    // not remembered as final.
    const auto attempts = keys().attempts().size();
    EXPECT_FALSE(space.registerKey());
    EXPECT_EQ(keys().attempts().size(), attempts + 1);
}

TEST_F(SpaceKeyRegistrationTest, GoingAwayLetsGoOfSpaceAndDropsQueuedPresses)
{
    int pressed = 0;
    {
        SpaceKeyRegistration other(Platform::GlobalKeys::owner("MVHP"), 49);
        other.setHandlers([&pressed] { ++pressed; }, {});
        ASSERT_TRUE(other.registerKey());
        // The press is queued here, but events are processed only after the object has gone, so
        // its handler must not run any more.
        keys().press(49, 0);
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(pressed, 0);
    EXPECT_TRUE(keys().registrations().empty());
}

} // namespace
