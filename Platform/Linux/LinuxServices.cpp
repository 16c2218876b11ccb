#include "Platform/Linux/LinuxServices.h"

#include "Platform/DefaultsStore.h"
#include "Platform/Services.h"
#include "Platform/X11/X11WindowRoles.h"

#include <memory>

namespace Platform::Linux {

void installLinuxServices()
{
    Services& registry = services();
    registry.install(std::make_shared<DefaultsStore>(DefaultsStore::standardFilePath()));
    registry.install<WindowRoles>(std::make_shared<X11::X11WindowRoles>());
}

} // namespace Platform::Linux
