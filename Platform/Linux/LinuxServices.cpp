#include "Platform/Linux/LinuxServices.h"

#include "Platform/DefaultsStore.h"
#include "Platform/Linux/CanberraSoundOutput.h"
#include "Platform/Linux/LinuxWorkspace.h"
#include "Platform/Services.h"
#include "Platform/X11/X11WindowServer.h"

#include <memory>

namespace Platform::Linux {

void installLinuxServices()
{
    Services& registry = services();
    registry.install(std::make_shared<DefaultsStore>(DefaultsStore::standardFilePath()));
    registry.install<WindowServer>(std::make_shared<X11::X11WindowServer>());
    registry.install<SoundOutput>(std::make_shared<CanberraSoundOutput>());
    registry.install<Workspace>(std::make_shared<LinuxWorkspace>());
}

} // namespace Platform::Linux
