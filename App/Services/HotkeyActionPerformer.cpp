/*
 * Routes a hot-key action to one of the functions held in a single process-wide Targets value. The
 * setters replace those functions, and perform() looks them up at each call, so a target installed
 * late serves the next key press.
 */
#include "App/Services/HotkeyActionPerformer.h"

#include "Platform/Log.h"

#include <QCoreApplication>
#include <QThread>

namespace {

HotkeyActionPerformer::Targets& targets()
{
    static HotkeyActionPerformer::Targets installed = HotkeyActionPerformer::defaultTargets();
    return installed;
}

// One flag covers all actions: after the first report, another action without a target passes
// silently.
void reportMissingTarget(HotkeyAction action)
{
    static bool reported = false;
    if (reported)
        return;
    reported = true;
    Platform::logCategory("com.morvex", "hotkeys",
        QStringLiteral("Morvex: nothing carries out the hot key ") + rawValue(action) + QStringLiteral(" yet"));
}

} // namespace

HotkeyActionPerformer::Targets HotkeyActionPerformer::defaultTargets()
{
    return {};
}

// Replaces the whole set, so a strip toggle installed earlier survives only if `installed` carries
// it.
void HotkeyActionPerformer::setTargets(Targets installed)
{
    targets() = std::move(installed);
}

void HotkeyActionPerformer::setHistoryStripToggle(std::function<void()> toggle)
{
    targets().toggleHistoryStrip = std::move(toggle);
}

void HotkeyActionPerformer::perform(HotkeyAction action)
{
    Q_ASSERT(!QCoreApplication::instance() || QThread::currentThread() == QCoreApplication::instance()->thread());
    const Targets& t = targets();
    if (const auto mode = hotkeyCaptureMode(action)) {
        if (t.capture)
            t.capture(*mode);
        else
            reportMissingTarget(action);
        return;
    }
    // Capture actions have returned above; anything left that is not history counts as reopening.
    const auto& target = action == HotkeyAction::history ? t.toggleHistoryStrip : t.reopenClosedCapture;
    if (target)
        target();
    else
        reportMissingTarget(action);
}
