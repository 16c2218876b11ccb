/*
 * Decides which control's tooltip is shown, from enter and leave calls and three cancellable
 * delays. While cold, an enter or a bar hover starts the dwell, whose end makes the bars warm and
 * shows the hovered control; while warm, enter shows its control directly. Leaving a control
 * starts a short gap, and leaving the bar hides the tooltip and starts the cooldown that ends the
 * warmth. Changes of the shown id pass through setShown, which signals the hosts.
 */
#include "Editor/Window/EditorTooltipController.h"

#include "QuickAccess/Toasts/ToastScheduler.h"
#include "QuickAccess/Toasts/ToastTimerScheduler.h"

#include <QCoreApplication>
#include <QPointer>

// A null handle means that the delay is not running. Each callback therefore resets its own
// handle, and startDwellIfNeeded relies on this for the dwell.
struct EditorTooltipController::Pending {
    std::shared_ptr<ToastScheduler::Work> dwell;
    std::shared_ptr<ToastScheduler::Work> hoverGap;
    std::shared_ptr<ToastScheduler::Work> cooldown;

    static void cancel(std::shared_ptr<ToastScheduler::Work>& work)
    {
        if (work)
            work->cancel();
        work.reset();
    }
};

EditorTooltipController::EditorTooltipController(std::shared_ptr<ToastScheduler> scheduler, QObject* parent)
    : QObject(parent), m_scheduler(std::move(scheduler)), m_pending(std::make_unique<Pending>())
{
}

EditorTooltipController::~EditorTooltipController()
{
    Pending::cancel(m_pending->dwell);
    Pending::cancel(m_pending->hoverGap);
    Pending::cancel(m_pending->cooldown);
}

EditorTooltipController& EditorTooltipController::shared()
{
    // Owned by the application, so it goes before the event loop's timers do.
    static QPointer<EditorTooltipController> instance;
    // The pointer becomes null when the application deletes the controller, so a later call makes
    // a new one instead of using a dead object.
    if (!instance)
        instance = new EditorTooltipController(std::make_shared<ToastTimerScheduler>(), QCoreApplication::instance());
    return *instance;
}

void EditorTooltipController::setShown(const std::optional<QUuid>& id)
{
    if (m_shownId == id)
        return;
    m_shownId = id;
    emit shownIdChanged();
}

void EditorTooltipController::enter(const QUuid& id)
{
    // Cancelling the gap keeps the previous control's leave from clearing the id set below.
    Pending::cancel(m_pending->hoverGap);
    Pending::cancel(m_pending->cooldown);
    m_overBar = true;
    m_hoveredId = id;
    if (m_warm)
        setShown(id);
    else
        startDwellIfNeeded();
}

void EditorTooltipController::leave(const QUuid& id)
{
    // A late leave of the control the pointer came from is ignored: the next one is hovered.
    if (m_hoveredId != id)
        return;
    Pending::cancel(m_pending->hoverGap);
    QPointer<EditorTooltipController> self(this);
    // The old tooltip stays up for these 0.08 seconds, so crossing the space between two controls
    // causes no flicker when the next enter comes in time.
    m_pending->hoverGap = m_scheduler->after(hoverGapSeconds, [self] {
        if (!self)
            return;
        self->m_pending->hoverGap.reset();
        self->m_hoveredId.reset();
        if (self->m_warm)
            self->setShown(std::nullopt);
    });
}

void EditorTooltipController::barHoverChanged(bool inside)
{
    if (!inside) {
        leaveBar();
        return;
    }
    m_overBar = true;
    Pending::cancel(m_pending->cooldown);
    startDwellIfNeeded();
}

void EditorTooltipController::dismiss()
{
    Pending::cancel(m_pending->dwell);
    Pending::cancel(m_pending->hoverGap);
    Pending::cancel(m_pending->cooldown);
    m_hoveredId.reset();
    m_overBar = false;
    m_warm = false;
    setShown(std::nullopt);
}

void EditorTooltipController::startDwellIfNeeded()
{
    // A running dwell is not restarted, so moving across several controls while cold still takes
    // 0.3 seconds in all, and the control hovered at the end is shown.
    if (m_warm || m_pending->dwell || m_shownId)
        return;
    QPointer<EditorTooltipController> self(this);
    m_pending->dwell = m_scheduler->after(dwellSeconds, [self] {
        if (!self)
            return;
        self->m_pending->dwell.reset();
        if (!self->m_overBar)
            return;
        // Warm even with the pointer between controls: the next one shows at once.
        self->m_warm = true;
        self->setShown(self->m_hoveredId);
    });
}

void EditorTooltipController::leaveBar()
{
    m_overBar = false;
    Pending::cancel(m_pending->hoverGap);
    m_hoveredId.reset();
    Pending::cancel(m_pending->dwell);
    setShown(std::nullopt);
    Pending::cancel(m_pending->cooldown);
    QPointer<EditorTooltipController> self(this);
    // Warmth outlasts the bar by 0.6 seconds: coming back after 0.4 cancels this work and the next
    // control shows at once, while after 0.7 a new dwell is needed.
    m_pending->cooldown = m_scheduler->after(cooldownSeconds, [self] {
        if (!self)
            return;
        self->m_warm = false;
        self->m_pending->cooldown.reset();
    });
}
