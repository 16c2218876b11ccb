/*
 * Checks that without an X server to connect to, the object can still be built and used, with
 * registration reporting unavailable and unregistering a key that was never registered.
 */
#include "Platform/X11/XcbGlobalKeys.h"

#include <gtest/gtest.h>

namespace {

using Platform::GlobalKeys;

TEST(XcbGlobalKeys, WithoutAnXServerEveryRegistrationSaysSo)
{
    Platform::X11::XcbGlobalKeys keys(QByteArrayLiteral(":65000"));
    EXPECT_FALSE(keys.isConnected());
    keys.setHandlers(GlobalKeys::owner("TEST"), {.pressed = [](std::uint32_t) {}, .released = {}});
    EXPECT_EQ(keys.registerKey(21, 0x300, GlobalKeys::owner("TEST"), 1), GlobalKeys::Status::unavailable);
    keys.unregisterKey(GlobalKeys::owner("TEST"), 1);
}

} // namespace
