#include "Platform/Linux/LinuxServices.h"

#include "Platform/DefaultsStore.h"
#include "Platform/Linux/LinuxWorkspace.h"
#include "Platform/Services.h"

#include <memory>

namespace Platform::Linux {

void installLinuxServices()
{
    Services& registry = services();
    registry.install(std::make_shared<DefaultsStore>(DefaultsStore::standardFilePath()));
    registry.install<Workspace>(std::make_shared<LinuxWorkspace>());
}

} // namespace Platform::Linux
