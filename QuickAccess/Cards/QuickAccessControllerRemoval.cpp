#include "QuickAccess/Cards/QuickAccessController.h"

#include "Editor/EditorWindowManagerInterface.h"
#include "QuickAccess/Cards/PileHost.h"
#include "QuickAccess/Toasts/ToastScheduler.h"

#include <QMenu>

void QuickAccessController::remove(const QUuid& cardID, std::function<void()> then)
{
    m_editingCards.remove(cardID);
    m_frozenCards.remove(cardID);
    letGoOfPointer(cardID);
    dismissQuickActionsMenu(cardID);
    m_qrSearches.remove(cardID);
    m_turns.remove(cardID);
    if (m_env.editors)
        m_env.editors->close(cardID);

    const auto finish = [this, &then] {
        if (then)
            then();
        if (m_env.refreshOpenCaptures)
            m_env.refreshOpenCaptures();
    };
    const HostPtr host = hostHolding(cardID);
    if (!host) {
        finish();
        return;
    }
    cancelTimer(cardID, *host);
    const std::size_t count = host->pile().cards().size();
    const DisplayId displayID = host->displayID;
    QPointer<QuickAccessController> self(this);

    if (count == 1) {
        // The pile ends: its host leaves at once, so a capture arriving meanwhile gets another.
        m_hosts.erase(displayID);
        refreshMouseMonitors();
        removeRestorePill(displayID);
        QuickAccessPile& pile = host->pile();
        pile.onHoverChanged = nullptr;
        pile.onHoveredCardChanged = nullptr;
        pile.onCloseAll = nullptr;
        cancelAllTimers(*host);
        pile.remove(cardID);
        if (reduceMotion()) {
            host->panel().orderOut();
            stashSpare(host);
        } else {
            m_env.scheduler->after(settleSettleDelay, [self, host] {
                host->panel().orderOut();
                if (self)
                    self->stashSpare(host);
            });
        }
        finish();
        return;
    }

    host->pile().remove(cardID);
    if (reduceMotion()) {
        if (const auto d = displayOf(*host))
            sizeAndPlace(*host, int(host->pile().cards().size()), *d);
    } else {
        // The panel shrinks once the other cards have settled; by then the pile may have
        // ended, moved or been replaced.
        m_env.scheduler->after(settleSettleDelay, [self, displayID] {
            if (!self)
                return;
            PileHost* h = self->host(displayID);
            if (!h || h->pile().cards().empty())
                return;
            if (const auto d = self->displayOf(*h))
                self->sizeAndPlace(*h, int(h->pile().cards().size()), *d);
        });
    }
    finish();
}

void QuickAccessController::dismissAll()
{
    m_columnsHidden = false;
    removeAllRestorePills();
    if (m_menuCardID)
        dismissQuickActionsMenu(*m_menuCardID);
    const std::map<DisplayId, HostPtr> taken = std::exchange(m_hosts, {});
    refreshMouseMonitors();
    for (const auto& [id, host] : taken) {
        for (const auto& card : host->pile().cards()) {
            m_editingCards.remove(card->id);
            // A card shown again later under the same id must count down again, and turn anew.
            m_frozenCards.remove(card->id);
            m_turns.remove(card->id);
            if (m_env.editors)
                m_env.editors->close(card->id);
        }
        host->pile().onHoverChanged = nullptr;
        host->pile().onHoveredCardChanged = nullptr;
        host->pile().onCloseAll = nullptr;
        cancelAllTimers(*host);
        animateOut(host);
    }
    m_hoveredCardID.reset();
    disarmPeek();
    if (m_env.refreshOpenCaptures)
        m_env.refreshOpenCaptures();
    QPointer<QuickAccessController> self(this);
    m_env.scheduler->after(prewarmAfterUse, [self] {
        if (self)
            self->prewarmSpareHost();
    });
}

void QuickAccessController::animateOut(const HostPtr& host)
{
    if (reduceMotion()) {
        host->panel().orderOut();
        return;
    }
    host->panel().animateAlpha(0, fadeOutSeconds);
    m_env.scheduler->after(fadeOutSeconds, [host] {
        host->panel().orderOut();
        host->panel().setAlpha(1);
    });
}

void QuickAccessController::dismissQuickActionsMenu(const QUuid& cardID)
{
    if (m_menuCardID != cardID)
        return;
    // Closed while the card is still in its pile, so the menu's close resumes the pile's other
    // countdowns, whichever comes first, the chosen item or the menu's close.
    if (m_openCardMenu)
        m_openCardMenu->close();
    m_menuCardID.reset();
    m_openCardMenu = nullptr;
}
