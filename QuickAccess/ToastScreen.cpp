/*
 * Lists Qt's screens for the toasts, with the primary moved to the front.
 */
#include "QuickAccess/ToastScreen.h"

#include <QGuiApplication>
#include <QScreen>

std::vector<ToastScreen> ToastScreen::current()
{
    std::vector<ToastScreen> screens;
    const QList<QScreen*> all = QGuiApplication::screens();
    const QScreen* primary = QGuiApplication::primaryScreen();
    for (qsizetype i = 0; i < all.size(); ++i) {
        // The id comes from Qt's order, not the returned one: a primary screen second in Qt's list
        // comes first here with id 2.
        const ToastScreen screen{static_cast<DisplayId>(i + 1), QRectF(all[i]->geometry()),
                                 QRectF(all[i]->availableGeometry())};
        if (all[i] == primary)
            screens.insert(screens.begin(), screen);
        else
            screens.push_back(screen);
    }
    return screens;
}
