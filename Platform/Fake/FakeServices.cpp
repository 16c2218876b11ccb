/*
 * Fills the service registry with objects that work in memory. Most fakes are created once and
 * installed twice, under the interface and under their own type, so what a test scripts through
 * one entry is what the program sees through the other. Each call creates new objects, so state
 * from an earlier call does not carry over into the registry.
 */
#include "Platform/Fake/FakeServices.h"

#include "Platform/ActiveDesktop.h"
#include "Platform/DefaultsStore.h"
#include "Platform/Fake/FakeActiveDesktop.h"
#include "Platform/Fake/FakeApplicationEvents.h"
#include "Platform/Fake/FakeDefaultOpener.h"
#include "Platform/Fake/FakeLoginItemService.h"
#include "Platform/Fake/FakeSoftwareUpdater.h"
#include "Platform/Fake/FakeWindowActivation.h"
#include "Platform/Fake/FakeWindowRoles.h"
#include "Platform/Fake/FakeGlobalKeys.h"
#include "Platform/Fake/FakeGlobalPointer.h"
#include "Platform/Fake/FakeSoundOutput.h"
#include "Platform/Fake/FakeSystemScreenshotKeys.h"
#include "Platform/Fake/FakeWindowServer.h"
#include "Platform/Fake/FakeWorkspace.h"
#include "Platform/GlobalKeys.h"
#include "Platform/GlobalPointer.h"
#include "Platform/Services.h"
#include "Platform/SessionEvents.h"
#include "Platform/SystemScreenshotKeys.h"

#include <memory>

namespace Platform::Fake {

void installFakeServices()
{
    // Held by reference: the installs have to reach the registry that services() hands out, not a
    // copy of it.
    Services& registry = services();
    // The real class, so its typed reads and range checks apply in tests as well.
    registry.install(std::make_shared<DefaultsStore>()); // memory only
    auto windowServer = std::make_shared<FakeWindowServer>();
    // The type argument is spelled out to install the object under its interface; left to
    // deduction, it would go under the fake's type, as the next install does.
    registry.install<WindowServer>(windowServer);
    registry.install<FakeWindowServer>(windowServer); // for tests that script the scene
    auto sounds = std::make_shared<FakeSoundOutput>();
    registry.install<SoundOutput>(sounds);
    registry.install<FakeSoundOutput>(sounds);
    auto globalKeys = std::make_shared<FakeGlobalKeys>();
    registry.install<GlobalKeys>(globalKeys);
    registry.install<FakeGlobalKeys>(globalKeys); // for tests that press keys
    auto pointer = std::make_shared<FakeGlobalPointer>();
    registry.install<GlobalPointer>(pointer);
    registry.install<FakeGlobalPointer>(pointer); // for tests that move the pointer
    auto screenshotKeys = std::make_shared<FakeSystemScreenshotKeys>();
    registry.install<SystemScreenshotKeys>(screenshotKeys);
    registry.install<FakeSystemScreenshotKeys>(screenshotKeys);
    // Also the real class, installed once under its own type.
    registry.install(std::make_shared<SessionEvents>());
    auto workspace = std::make_shared<FakeWorkspace>();
    registry.install<Workspace>(workspace);
    registry.install<FakeWorkspace>(workspace); // for tests that set the desktop picture
    auto desktop = std::make_shared<FakeActiveDesktop>();
    registry.install<ActiveDesktop>(desktop);
    registry.install<FakeActiveDesktop>(desktop); // for tests that switch desktops
    // Installed under the interface only, so a test that needs the fake's own calls has to cast
    // what it gets.
    registry.install<WindowRoles>(std::make_shared<FakeWindowRoles>());
    auto activation = std::make_shared<FakeWindowActivation>();
    registry.install<WindowActivation>(activation);
    registry.install<FakeWindowActivation>(activation);
    auto events = std::make_shared<FakeApplicationEvents>();
    registry.install<ApplicationEvents>(events);
    registry.install<FakeApplicationEvents>(events);
    auto loginItem = std::make_shared<FakeLoginItemService>();
    registry.install<LoginItemService>(loginItem);
    registry.install<FakeLoginItemService>(loginItem);
    // This one does not answer by itself: a requested change takes effect only after a test calls
    // answerAll().
    auto opener = std::make_shared<FakeDefaultOpener>();
    registry.install<DefaultOpener>(opener);
    registry.install<FakeDefaultOpener>(opener);
    auto updater = std::make_shared<FakeSoftwareUpdater>();
    registry.install<SoftwareUpdater>(updater);
    registry.install<FakeSoftwareUpdater>(updater);
}

} // namespace Platform::Fake
