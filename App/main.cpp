#include "App/MorvexApp.h"
#include "DesignSystem/AppIcon.h"
#include "Onboarding/Relauncher.h"
#include "Platform/ApplicationEvents.h"
#include "Platform/FreedHeap.h"
#include "Platform/Linux/DisplayReach.h"
#include "Platform/Linux/LinuxServices.h"
#include "Platform/Linux/LocalApplicationEvents.h"
#include "Platform/Services.h"
#include "Utilities/BundleInfo.h"

#include <QApplication>
#include <QDir>

#include <csignal>
#include <cstdio>

namespace {

// A write to a peer that went away (the X server, a closed pipe) fails with EPIPE instead of
// ending Morvex on the spot, so a lost display ends the run in order. A handler rather than
// SIG_IGN: the programs Morvex starts get the default back.
void surviveBrokenPipes()
{
    struct sigaction action {};
    action.sa_handler = +[](int) {};
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGPIPE, &action, nullptr);
}

} // namespace

int main(int argc, char* argv[])
{
    Platform::configureHeap();
    surviveBrokenPipes();

    // A later start hands its request to the running instance before anything else: that needs
    // no display, and Qt's own options (one may name a platform this start cannot load) must
    // not stop it.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    // Started again by "Quit & Reopen": the old instance must be gone first, or this one would
    // hand itself over to it.
    if (const auto previous = Relauncher::predecessor(arguments))
        Relauncher::waitForExit(*previous, 5000);
    using Platform::Linux::LocalApplicationEvents;
    switch (LocalApplicationEvents::handOver(Platform::LaunchRequest::fromArguments(arguments, QDir::currentPath()))) {
    case LocalApplicationEvents::HandOver::taken:
        return 0;
    case LocalApplicationEvents::HandOver::unanswered:
        std::fputs("Morvex is already running but does not answer.\n", stderr);
        return 1;
    case LocalApplicationEvents::HandOver::noInstance:
        break;
    }

    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("xcb") : qgetenv("QT_QPA_PLATFORM"));
    // Qt would abort on a platform it cannot load or a display it cannot reach.
    if (const auto problem = Platform::Linux::DisplayReach::problem(arguments)) {
        std::fputs(qPrintable(*problem + QLatin1Char('\n')), stderr);
        return 1;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Morvex"));
    QApplication::setOrganizationName(QStringLiteral("Morvex"));
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setApplicationVersion(BundleInfo::shortVersion().value_or(QString()));
    QApplication::setWindowIcon(AppIcon::applicationIcon());
    QGuiApplication::setDesktopFileName(QStringLiteral("morvex"));

    Platform::Linux::installLinuxServices();
    const auto launch = Platform::LaunchRequest::fromArguments(QApplication::arguments(), QDir::currentPath());
    switch (Platform::services().get<Platform::ApplicationEvents>().claimInstance(launch)) {
    case Platform::ApplicationEvents::Role::primary:
        break;
    case Platform::ApplicationEvents::Role::handedOver:
        return 0;
    case Platform::ApplicationEvents::Role::unanswered:
        std::fputs("Morvex is already running but does not answer.\n", stderr);
        return 1;
    }

    MorvexApp morvex(launch);
    return morvex.run();
}
