#pragma once

#include "Onboarding/Relauncher.h"
#include "Onboarding/TrayPicture.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class CaptureRequestInterface;
class QuickAccessInterface;
namespace Platform {
class DefaultsStore;
}

// What the first-run and permission windows take from their surroundings. standard() gives
// what the libraries below offer; the parts above start empty and are set by the composition
// root.
struct OnboardingEnvironment {
    Platform::DefaultsStore* defaults = nullptr;
    // Screen access as it is now; never prompts.
    std::function<bool()> hasScreenAccess;
    // Why screen access can never be had here (a display whose pixels Morvex cannot read), to
    // be said instead of asking for it; nothing when it could be granted.
    std::function<std::optional<QString>()> screenAccessProblem;
    // Asks for screen access and reads what can be captured; returns at once, the outcome unused.
    std::function<void()> requestScreenAccess;
    // The desktop's page for granting screen access; none where there is nothing to open
    // (X11 grants access to every client of the server).
    std::optional<QUrl> screenAccessSettings;
    std::function<bool(const QUrl&)> openUrl;
    // Turns the login item on unless the user chose either way.
    std::function<void()> enableLaunchAtLogin;
    // Registers every global hot key afresh.
    std::function<void()> reregisterHotkeys;
    // Read at every use.
    std::function<bool()> reduceMotion;
    std::function<void()> acquireDockIcon;
    std::function<void()> releaseDockIcon;

    // Set by the composition root.
    CaptureRequestInterface* captures = nullptr;
    QuickAccessInterface* quickAccess = nullptr;
    // Brings the settings forward in the home window.
    std::function<void()> showSettings;
    // The tray menu's items as Morvex builds them now.
    std::function<QList<TrayPicture::MenuItem>()> trayMenu;
    // The screen edge the tray is on now (Qt::TopEdge or Qt::BottomEdge); none: the top.
    std::function<Qt::Edge()> trayEdge;
    // Marks the coming quit as a relaunch's (true), or takes that back after a failed one.
    std::function<void(bool)> setRelaunching;
    // Asks the application to quit.
    std::function<void()> terminate;
    // What "Quit & Reopen" starts; none: this program again.
    std::function<Relauncher::Target()> relaunchTarget;

    static OnboardingEnvironment standard();
};
