#include "Platform/Linux/LinuxServices.h"

#include "Platform/DefaultsStore.h"
#include "Platform/GlobalKeys.h"
#include "Platform/Linux/CanberraSoundOutput.h"
#include "Platform/Linux/GnomeScreenshotKeys.h"
#include "Platform/Linux/LinuxWorkspace.h"
#include "Platform/Linux/LoginSessionEvents.h"
#include "Platform/Services.h"
#include "Platform/SessionEvents.h"
#include "Platform/SystemScreenshotKeys.h"
#include "Platform/X11/X11WindowServer.h"
#include "Platform/X11/XcbGlobalKeys.h"
#include "Platform/X11/X11WindowRoles.h"

#include <memory>

namespace Platform::Linux {

void installLinuxServices()
{
    Services& registry = services();
    registry.install(std::make_shared<DefaultsStore>(DefaultsStore::standardFilePath()));
    registry.install<WindowServer>(std::make_shared<X11::X11WindowServer>());
    registry.install<SoundOutput>(std::make_shared<CanberraSoundOutput>());
    registry.install<GlobalKeys>(std::make_shared<X11::XcbGlobalKeys>());
    registry.install<SystemScreenshotKeys>(std::shared_ptr<GnomeScreenshotKeys>(GnomeScreenshotKeys::forCurrentDesktop()));
    registry.install<SessionEvents>(std::make_shared<LoginSessionEvents>());
    registry.install<Workspace>(std::make_shared<LinuxWorkspace>());
    registry.install<WindowRoles>(std::make_shared<X11::X11WindowRoles>());
}

} // namespace Platform::Linux
