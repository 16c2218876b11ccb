#include "Platform/Fake/FakeServices.h"

#include "Platform/DefaultsStore.h"
#include "Platform/Fake/FakeWindowRoles.h"
#include "Platform/Fake/FakeGlobalKeys.h"
#include "Platform/Fake/FakeSoundOutput.h"
#include "Platform/Fake/FakeSystemScreenshotKeys.h"
#include "Platform/Fake/FakeWindowServer.h"
#include "Platform/Fake/FakeWorkspace.h"
#include "Platform/GlobalKeys.h"
#include "Platform/Services.h"
#include "Platform/SessionEvents.h"
#include "Platform/SystemScreenshotKeys.h"

#include <memory>

namespace Platform::Fake {

void installFakeServices()
{
    Services& registry = services();
    registry.install(std::make_shared<DefaultsStore>()); // memory only
    auto windowServer = std::make_shared<FakeWindowServer>();
    registry.install<WindowServer>(windowServer);
    registry.install<FakeWindowServer>(windowServer); // for tests that script the scene
    auto sounds = std::make_shared<FakeSoundOutput>();
    registry.install<SoundOutput>(sounds);
    registry.install<FakeSoundOutput>(sounds);
    auto globalKeys = std::make_shared<FakeGlobalKeys>();
    registry.install<GlobalKeys>(globalKeys);
    registry.install<FakeGlobalKeys>(globalKeys); // for tests that press keys
    auto screenshotKeys = std::make_shared<FakeSystemScreenshotKeys>();
    registry.install<SystemScreenshotKeys>(screenshotKeys);
    registry.install<FakeSystemScreenshotKeys>(screenshotKeys);
    registry.install(std::make_shared<SessionEvents>());
    registry.install<Workspace>(std::make_shared<FakeWorkspace>());
    registry.install<WindowRoles>(std::make_shared<FakeWindowRoles>());
}

} // namespace Platform::Fake
