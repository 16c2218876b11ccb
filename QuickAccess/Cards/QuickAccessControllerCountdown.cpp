/*
 * Runs the countdown that closes a card and decides what its end does. armTimer sets a deadline
 * and schedules countdownEnded, which either removes the card or goes through saveBeforeClose.
 * Whatever holds a card leaves it without a deadline, and letting go calls armTimer again, which
 * starts the full duration. The work items live in the host's timers by card id, while the reasons
 * to hold are spread over the controller's sets and flags, so isHeld must be asked after those
 * have been updated.
 */
#include "QuickAccess/Cards/QuickAccessController.h"

#include "Platform/FutureWatch.h"
#include "QuickAccess/Cards/PileHost.h"
#include "QuickAccess/Toasts/ToastScheduler.h"

#include <algorithm>
#include <cmath>

namespace {

// Longer than any countdown anyone means; keeps a nonsense setting out of the clock's range.
constexpr double longestCountdown = 365.0 * 24 * 3600;

// Rounds to whole milliseconds: 2.5 seconds adds 2500.
QDateTime later(const QDateTime& from, double seconds)
{
    return from.addMSecs(qint64(std::llround(seconds * 1000)));
}

} // namespace

// Some reasons concern one card, such as editing or freezing; hovering holds the whole pile, and
// hidden columns, a countdown hold or an until-dismissed duration hold every card.
bool QuickAccessController::isHeld(const CaptureCard& card, const PileHost& host) const
{
    return m_editingCards.contains(card.id) || m_frozenCards.contains(card.id) || m_peekingCardID == card.id
        || m_menuCardID == card.id || host.hovering || m_columnsHidden || !m_countdownHolds.empty()
        || m_waitingForSave.contains(card.id) || duration().isUntilDismissed();
}

// Starts the countdown afresh, dropping the one before. A held card ends up with no deadline and
// no work item, so callers may use this without checking isHeld first.
void QuickAccessController::armTimer(CaptureCard& card, PileHost& host)
{
    cancelTimer(card.id, host);
    // A card in the pile gets its deadline through the pile; one not there yet has its fields set
    // directly.
    const bool inPile = host.pile().contains(card.id);
    if (isHeld(card, host)) {
        if (inPile) {
            host.pile().setDeadline(std::nullopt, 0, card.id);
        } else {
            card.deadline.reset();
            card.countdownTotal = 0;
        }
        return;
    }
    // With a duration of 6 the deadline is now plus 6 seconds and the total is 6; a negative
    // duration becomes 0 and closes on the scheduler's next chance.
    const double d = std::clamp(duration().secondsValue(), 0.0, longestCountdown);
    const QDateTime deadline = later(m_env.now(), d);
    if (inPile) {
        host.pile().setDeadline(deadline, d, card.id);
    } else {
        card.deadline = deadline;
        card.countdownTotal = d;
    }
    scheduleClose(card.id, host, d);
}

// Carries on towards the deadline the card already has: 1.5 seconds before it, the work is
// scheduled for 1.5 and the deadline and total stay as they are. With no deadline, or one that has
// passed, the countdown starts over.
void QuickAccessController::resumeTimer(CaptureCard& card, PileHost& host)
{
    const QDateTime now = m_env.now();
    if (isHeld(card, host) || !card.deadline || *card.deadline <= now) {
        armTimer(card, host);
        return;
    }
    cancelTimer(card.id, host);
    scheduleClose(card.id, host, now.msecsTo(*card.deadline) / 1000.0);
}

// The close action is read here, not when the countdown ends, so a changed preference reaches a
// running countdown only by arming it again. Callers cancel the old work first, since the insert
// replaces its entry without cancelling it.
void QuickAccessController::scheduleClose(const QUuid& cardID, PileHost& host, double seconds)
{
    const bool saveFirst = autoCloseAction() == AutoCloseAction::saveAndClose;
    QPointer<QuickAccessController> self(this);
    host.timers.insert(cardID, m_env.scheduler->after(seconds, [self, cardID, saveFirst] {
        if (self)
            self->countdownEnded(cardID, saveFirst);
    }));
}

void QuickAccessController::cancelTimer(const QUuid& cardID, PileHost& host)
{
    if (const auto work = host.timers.take(cardID))
        work->cancel();
}

void QuickAccessController::cancelAllTimers(PileHost& host)
{
    for (const auto& work : std::as_const(host.timers))
        work->cancel();
    host.timers.clear();
}

void QuickAccessController::stopCountdowns(PileHost& host)
{
    cancelAllTimers(host);
    for (const auto& card : std::vector(host.pile().cards()))
        host.pile().setDeadline(std::nullopt, 0, card->id);
}

void QuickAccessController::armCountdowns(PileHost& host)
{
    for (const auto& card : std::vector(host.pile().cards()))
        armTimer(*card, host);
}

void QuickAccessController::countdownEnded(const QUuid& cardID, bool saveFirst)
{
    if (m_arrivingCards.contains(cardID)) {
        // A countdown shorter than a turn ends before its card is in the pile: it ends once
        // the card is there.
        QPointer<QuickAccessController> self(this);
        m_env.scheduler->after(0, [self, cardID, saveFirst] {
            if (self)
                self->countdownEnded(cardID, saveFirst);
        });
        return;
    }
    if (const HostPtr host = hostHolding(cardID))
        host->timers.remove(cardID); // that was its work item
    if (saveFirst)
        saveBeforeClose(cardID);
    else
        remove(cardID);
}

void QuickAccessController::holdCountdowns(CountdownHold hold, bool on)
{
    const bool wasHeld = !m_countdownHolds.empty();
    if (on)
        m_countdownHolds.insert(hold);
    else
        m_countdownHolds.erase(hold);
    // Only the first hold and the last release act. With two holds on, releasing one changes
    // nothing; releasing the other starts every countdown in full, except for cards held for
    // another reason.
    const bool held = !m_countdownHolds.empty();
    if (held == wasHeld)
        return;
    for (const auto& [id, host] : m_hosts) {
        if (held)
            stopCountdowns(*host);
        else
            armCountdowns(*host);
    }
}

void QuickAccessController::toggleFreeze(const QUuid& cardID)
{
    const HostPtr host = hostHolding(cardID);
    if (!host)
        return;
    // A successful remove means the card was frozen, so this call thaws it. It must leave the set
    // before armTimer, which would otherwise still find it held.
    if (m_frozenCards.remove(cardID)) {
        host->pile().setFrozen(false, cardID);
        if (const auto card = host->pile().card(cardID))
            armTimer(*card, *host);
        return;
    }
    m_frozenCards.insert(cardID);
    host->pile().setFrozen(true, cardID);
    cancelTimer(cardID, *host);
    host->pile().setDeadline(std::nullopt, 0, cardID);
}

void QuickAccessController::setCardEditing(const QUuid& cardID, bool editing)
{
    if (editing) {
        const HostPtr host = hostHolding(cardID);
        if (!host)
            return;
        cancelTimer(cardID, *host);
        host->pile().setDeadline(std::nullopt, 0, cardID);
        m_editingCards.insert(cardID);
        host->pile().setEditing(true, cardID);
        return;
    }
    // Ending an edit that was never begun, or ending it twice, stops here and leaves a running
    // countdown alone.
    if (!m_editingCards.remove(cardID))
        return;
    const HostPtr host = hostHolding(cardID);
    const auto card = host ? host->pile().card(cardID) : nullptr;
    if (!card)
        return;
    host->pile().setEditing(false, cardID);
    armTimer(*card, *host);
}

void QuickAccessController::refreshTimersForPreferenceChange()
{
    const PreviewDuration d = duration();
    const AutoCloseAction action = autoCloseAction();
    // Arming restarts each countdown from its full length, so changes to other preferences must
    // not get past this point.
    if (d == m_lastDuration && action == m_lastAutoCloseAction)
        return;
    m_lastDuration = d;
    m_lastAutoCloseAction = action;
    for (const auto& [id, host] : m_hosts)
        armCountdowns(*host);
}

// Saving before the card goes: the card closes only once its capture is in a file. When no
// file comes of it the card stays, frozen, and the failed-save toast says why; closing it is
// then the user's choice.
void QuickAccessController::saveBeforeClose(const QUuid& cardID)
{
    const HostPtr host = hostHolding(cardID);
    const auto card = host ? host->pile().card(cardID) : nullptr;
    if (!card)
        return;
    if (const auto pending = m_pendingCaptureSaves.constFind(cardID); pending != m_pendingCaptureSaves.cend()) {
        // The capture's own save is still running: the card waits for it, without a countdown.
        m_waitingForSave.insert(cardID);
        cancelTimer(cardID, *host);
        host->pile().setDeadline(std::nullopt, 0, cardID);
        QPointer<QuickAccessController> self(this);
        Platform::whenFinished<std::optional<QString>>(
            *pending, this, [self, cardID](const std::optional<std::optional<QString>>& result) {
                // Leaving the waiting set comes first, because isHeld counts a waiting card as
                // held and the check below would then never let it close.
                if (!self || !self->m_waitingForSave.remove(cardID))
                    return;
                // Without this the second saveBeforeClose below could find the finished save still
                // pending and wait on it again.
                self->m_pendingCaptureSaves.remove(cardID);
                const HostPtr h = self->hostHolding(cardID);
                const auto c = h ? h->pile().card(cardID) : nullptr;
                if (!c)
                    return; // closed meanwhile
                const std::optional<QString> file = result ? *result : std::nullopt;
                if (file)
                    h->pile().setSavedURL(file, cardID);
                if (self->isHeld(*c, *h)) {
                    self->armTimer(*c, *h); // it closes when what holds it lets go
                    return;
                }
                if (file)
                    self->closeAfterSaving(cardID, *file);
                else
                    self->saveBeforeClose(cardID); // that save wrote nothing: save it here
            });
        return;
    }
    // A capture already in a file is not written again.
    if (card->savedURL) {
        closeAfterSaving(cardID, *card->savedURL);
        return;
    }
    const CaptureCard::SaveOutcome outcome = card->actions.silentSave();
    if (outcome.file)
        closeAfterSaving(cardID, *outcome.file);
    else
        keepAfterFailedSave(cardID, outcome.error);
}

// The display is looked up while the card is still in its pile, so the toast can appear where the
// card was; remove comes last.
void QuickAccessController::closeAfterSaving(const QUuid& cardID, const QString& file)
{
    const HostPtr host = hostHolding(cardID);
    const auto on = host ? displayOf(*host) : primaryDisplay();
    if (m_env.showSavedToast)
        m_env.showSavedToast(file, on ? std::optional(on->id) : std::nullopt);
    remove(cardID);
}

void QuickAccessController::keepAfterFailedSave(const QUuid& cardID, const QString& why)
{
    const HostPtr host = hostHolding(cardID);
    if (!host)
        return;
    // Being in the frozen set makes isHeld true, so a later armTimer, after a preference change
    // for instance, does not start another countdown and another failing save.
    m_frozenCards.insert(cardID);
    host->pile().setFrozen(true, cardID);
    cancelTimer(cardID, *host);
    host->pile().setDeadline(std::nullopt, 0, cardID);
    const auto on = displayOf(*host);
    if (m_env.showSaveFailedToast)
        m_env.showSaveFailedToast(why, on ? std::optional(on->id) : std::nullopt);
}
