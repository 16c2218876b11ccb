/*
 * Tests a peek that opens while Space is pressed and closes on its release, using fake global
 * keys. Arming a source takes Space, pressing it asks the source to show, and the release
 * dismisses the peek and tells the source. Space stays taken as long as a source is armed or its
 * peek is open, except while the peek is suspended.
 */
#include "App/StandIns/SpaceKeyPeekStandIn.h"

#include "Platform/Fake/FakeGlobalKeys.h"
#include "common/TestSupport.h"

#include <gtest/gtest.h>

namespace {

using Platform::Fake::FakeGlobalKeys;

struct CountingSource : SpacePeekSource {
    SpaceKeyPeekStandIn* peek = nullptr;
    int shows = 0, dismissals = 0;
    void spacePeekShow() override
    {
        ++shows;
        // Passes itself as the source, so the dismissal is reported to the same object that
        // counted the show.
        peek->show({QImage(20, 10, QImage::Format_RGB32), QSizeF(20, 10), {}, {}, QRectF(0, 0, 400, 300)}, 1, *this, true);
    }
    void spacePeekDismissed() override { ++dismissals; }
};

class SpaceKeyPeekStandInTest : public testing::Test {
protected:
    static FakeGlobalKeys& keys() { return Platform::services().get<FakeGlobalKeys>(); }
    static bool spaceHeld() { return keys().find(SpaceKeyPeekStandIn::spaceKeyCode, 0).has_value(); }

    SpaceKeyPeekStandIn peek{{[](DisplayId) { return std::optional<QRect>(QRect(0, 0, 400, 300)); }, {}}};
    CountingSource source;
    void SetUp() override { source.peek = &peek; }
};

TEST_F(SpaceKeyPeekStandInTest, SpaceIsHeldOnlyWhileASourceIsArmedOrItsPeekShows)
{
    EXPECT_FALSE(spaceHeld());
    peek.arm(source);
    EXPECT_TRUE(spaceHeld());
    ASSERT_TRUE(keys().press(SpaceKeyPeekStandIn::spaceKeyCode, 0));
    EXPECT_EQ(source.shows, 1);
    EXPECT_TRUE(peek.isShowing());
    // Disarmed while the peek is open: letting go of Space now would lose the release.
    peek.disarm(source);
    EXPECT_TRUE(spaceHeld()) << "the release still has to close the peek";
    keys().release(SpaceKeyPeekStandIn::spaceKeyCode, 0);
    EXPECT_FALSE(peek.isShowing());
    EXPECT_EQ(source.dismissals, 1);
    EXPECT_FALSE(spaceHeld());
}

TEST_F(SpaceKeyPeekStandInTest, ACaptureTakesSpaceAwayUntilItEnds)
{
    peek.setSuspended(true);
    peek.arm(source);
    EXPECT_FALSE(spaceHeld()) << "the selection has it while a capture runs";
    peek.setSuspended(false);
    EXPECT_TRUE(peek.isArmed());
    EXPECT_TRUE(peek.registerSpaceKey());
    EXPECT_TRUE(spaceHeld());
    peek.unregisterSpaceKey();
    EXPECT_FALSE(spaceHeld());
}

} // namespace
