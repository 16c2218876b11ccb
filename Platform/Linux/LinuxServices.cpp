/*
 * Fills the registry returned by services() with the Linux back ends in one straight pass. Each
 * object is handed over as a shared pointer and, apart from the defaults store, registered under
 * an interface type named in the template argument instead of its own class. The order matters at
 * the end, where the updater is built from a service installed earlier.
 */
#include "Platform/Linux/LinuxServices.h"

#include "Platform/ActiveDesktop.h"
#include "Platform/DefaultsStore.h"
#include "Platform/GlobalKeys.h"
#include "Platform/GlobalPointer.h"
#include "Platform/Linux/AppcastUpdater.h"
#include "Platform/Linux/CanberraSoundOutput.h"
#include "Platform/Linux/GnomeScreenshotKeys.h"
#include "Platform/Linux/LinuxWorkspace.h"
#include "Platform/Linux/LocalApplicationEvents.h"
#include "Platform/Linux/LoginSessionEvents.h"
#include "Platform/Linux/XdgAutostartLoginItem.h"
#include "Platform/Linux/XdgMimeDefaultOpener.h"
#include "Platform/Services.h"
#include "Platform/SessionEvents.h"
#include "Platform/SystemScreenshotKeys.h"
#include "Platform/X11/X11WindowServer.h"
#include "Platform/X11/XcbActiveDesktop.h"
#include "Platform/X11/XcbGlobalKeys.h"
#include "Platform/X11/XcbGlobalPointer.h"
#include "Platform/X11/X11WindowActivation.h"
#include "Platform/X11/X11WindowRoles.h"

#include <QCoreApplication>

#include <memory>

namespace Platform::Linux {

void installLinuxServices()
{
    Services& registry = services();
    registry.install(std::make_shared<DefaultsStore>(DefaultsStore::standardFilePath()));
    registry.install<WindowServer>(std::make_shared<X11::X11WindowServer>());
    registry.install<SoundOutput>(std::make_shared<CanberraSoundOutput>());
    registry.install<GlobalKeys>(std::make_shared<X11::XcbGlobalKeys>());
    registry.install<GlobalPointer>(std::make_shared<X11::XcbGlobalPointer>());
    // The factory returns a unique_ptr, so its ownership moves into a shared_ptr here, as the
    // registry holds the other back ends.
    registry.install<SystemScreenshotKeys>(std::shared_ptr<GnomeScreenshotKeys>(GnomeScreenshotKeys::forCurrentDesktop()));
    registry.install<SessionEvents>(std::make_shared<LoginSessionEvents>());
    registry.install<Workspace>(std::make_shared<LinuxWorkspace>());
    registry.install<ActiveDesktop>(std::make_shared<X11::XcbActiveDesktop>());
    registry.install<WindowRoles>(std::make_shared<X11::X11WindowRoles>());
    registry.install<WindowActivation>(std::make_shared<X11::X11WindowActivation>());
    registry.install<ApplicationEvents>(std::make_shared<LocalApplicationEvents>());
    // applicationFilePath() needs the application object, one reason this function cannot run
    // before that exists.
    registry.install<LoginItemService>(std::make_shared<XdgAutostartLoginItem>(QCoreApplication::applicationFilePath()));
    registry.install<DefaultOpener>(std::make_shared<XdgMimeDefaultOpener>());
    // The updater gets its store out of the registry, so the DefaultsStore install at the top has
    // to stay ahead of this line.
    registry.install<SoftwareUpdater>(std::make_shared<AppcastUpdater>(registry.get<DefaultsStore>(), QStringLiteral(MORVEX_BUILD)));
}

} // namespace Platform::Linux
