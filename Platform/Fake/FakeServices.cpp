#include "Platform/Fake/FakeServices.h"

#include "Platform/DefaultsStore.h"
#include "Platform/Fake/FakeSoundOutput.h"
#include "Platform/Fake/FakeWindowServer.h"
#include "Platform/Fake/FakeWorkspace.h"
#include "Platform/Services.h"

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
    registry.install<Workspace>(std::make_shared<FakeWorkspace>());
}

} // namespace Platform::Fake
