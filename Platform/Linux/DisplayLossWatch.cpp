/*
 * Puts a Qt message handler in front of the current one and runs the stored callback when one
 * particular warning passes through. The state is global because a Qt message handler is a plain
 * function.
 */
#include "Platform/Linux/DisplayLossWatch.h"

#include <QCoreApplication>
#include <QString>
#include <QThread>
#include <QtGlobal>

#include <atomic>
#include <cstdio>

#include <unistd.h>

namespace Platform::Linux {

namespace {

QtMessageHandler g_next = nullptr;
std::function<void()> g_quit;
std::atomic<bool> g_lost = false;

bool onMainThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void onMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    g_next(type, context, message);
    // "The X11 connection broke (error 1). Did the X11 server die?", and its other form.
    if (type != QtWarningMsg || !message.startsWith(QLatin1String("The X11 connection broke")) || !onMainThread()
        || !g_quit || g_lost.exchange(true))
        return;
    // g_lost is already set, so a matching warning logged from inside the callback cannot start it
    // again.
    g_quit();
    std::fflush(nullptr);
    ::_exit(1);
}

} // namespace

DisplayLossWatch::DisplayLossWatch(std::function<void()> quit)
{
    // Set before the handler goes in, so the first message finds it.
    g_quit = std::move(quit);
    g_next = qInstallMessageHandler(onMessage);
}

DisplayLossWatch::~DisplayLossWatch()
{
    qInstallMessageHandler(g_next);
    g_quit = {};
}

} // namespace Platform::Linux
