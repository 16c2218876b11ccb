#include "Platform/Fake/FakeServices.h"

#include "Platform/DefaultsStore.h"
#include "Platform/Fake/FakeWindowRoles.h"
#include "Platform/Services.h"

#include <memory>

namespace Platform::Fake {

void installFakeServices()
{
    Services& registry = services();
    registry.install(std::make_shared<DefaultsStore>()); // memory only
    registry.install<WindowRoles>(std::make_shared<FakeWindowRoles>());
}

} // namespace Platform::Fake
