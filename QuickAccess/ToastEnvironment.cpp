/*
 * Fills a toast environment with the desktop's real services: timers, screens, pointer, motion
 * setting and URL opening.
 */
#include "QuickAccess/ToastEnvironment.h"

#include "DesignSystem/ReduceMotion.h"
#include "QuickAccess/ToastTimerScheduler.h"

#include <QCursor>
#include <QDesktopServices>
#include <QFileInfo>

ToastEnvironment ToastEnvironment::system()
{
    ToastEnvironment env;
    env.scheduler = std::make_shared<ToastTimerScheduler>();
    // These are functions, not stored values, so a caller gets the state at the time of its call.
    env.screens = [] { return ToastScreen::current(); };
    env.pointer = [] { return QPointF(QCursor::pos()); };
    env.reduceMotion = [] { return ReduceMotion::enabled(); };
    // Until the workspace service reveals files: the folder opens in the default file manager.
    env.revealFile = [](const QString& path) {
        // For /home/a/b.png this opens /home/a.
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
    };
    env.openURL = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    return env;
}
