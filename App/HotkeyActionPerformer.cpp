/*
 * Routes a hot-key action to one of three installed callbacks: a capture with its mode, the
 * history strip's toggle, or, for what is left, reopening a closed capture. The callbacks sit in
 * one static set, which setTargets() replaces as a whole and perform() reads at each press.
 */
#include "App/HotkeyActionPerformer.h"

#include "Platform/Log.h"

#include <QCoreApplication>
#include <QThread>

namespace {

HotkeyActionPerformer::Targets& targets()
{
    static HotkeyActionPerformer::Targets installed;
    return installed;
}

void reportMissingTarget(HotkeyAction action)
{
    // One flag serves all actions: after the first missing target is logged, a different action
    // without one stays silent too.
    static bool reported = false;
    if (reported)
        return;
    reported = true;
    Platform::logCategory("com.morvex", "hotkeys", QStringLiteral("Morvex: nothing carries out the hot key ") + rawValue(action) + QStringLiteral(" yet"));
}

template <class F, class... Args>
void call(HotkeyAction action, const F& target, Args... args)
{
    if (target)
        target(args...);
    else
        reportMissingTarget(action);
}

} // namespace

void HotkeyActionPerformer::setTargets(Targets installed)
{
    targets() = std::move(installed);
}

void HotkeyActionPerformer::perform(HotkeyAction action)
{
    Q_ASSERT(!QCoreApplication::instance() || QThread::currentThread() == QCoreApplication::instance()->thread());
    const Targets& t = targets();
    if (const auto mode = hotkeyCaptureMode(action)) {
        call(action, t.capture, *mode);
        return;
    }
    if (action == HotkeyAction::history)
        call(action, t.toggleHistoryStrip);
    else
        call(action, t.reopenClosedCapture);
}
