/*
 * Lists the screens in root coordinates, from the registered window server or, when there is none
 * or it reports no displays, from Qt. Both paths put a primary screen at the front and append the
 * others in their listed order.
 */
#include "QuickAccess/Toasts/ToastScreen.h"

#include "Platform/ScreenSpace.h"
#include "Platform/Services.h"
#include "Platform/WindowServer.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

// Qt's own screens, for when no window server answers; numbered by their place in Qt's list.
std::vector<ToastScreen> qtScreens()
{
    std::vector<ToastScreen> screens;
    const QList<QScreen*> all = QGuiApplication::screens();
    const QScreen* primary = QGuiApplication::primaryScreen();
    for (qsizetype i = 0; i < all.size(); ++i) {
        // The id is the one-based place in Qt's list, taken before the primary moves forward: with
        // the second of three screens primary, the result's ids run 2, 1, 3.
        const ToastScreen screen{static_cast<DisplayId>(i + 1), QRectF(all[i]->geometry()),
                                 QRectF(all[i]->availableGeometry())};
        if (all[i] == primary)
            screens.insert(screens.begin(), screen);
        else
            screens.push_back(screen);
    }
    return screens;
}

} // namespace

std::vector<ToastScreen> ToastScreen::current()
{
    const auto server = Platform::services().find<Platform::WindowServer>();
    const QList<Platform::DisplayInfo> displays = server ? server->displays() : QList<Platform::DisplayInfo>();
    if (displays.isEmpty())
        return qtScreens();
    const Platform::ScreenSpace space = Platform::ScreenSpace::current();
    std::vector<ToastScreen> screens;
    for (const Platform::DisplayInfo& display : displays) {
        // The server's frames need converting to root coordinates; Qt's geometry is used above as
        // it is.
        const ToastScreen screen{display.id, space.toRoot(display.frame), space.toRoot(display.visibleFrame)};
        if (display.primary)
            screens.insert(screens.begin(), screen);
        else
            screens.push_back(screen);
    }
    return screens;
}
