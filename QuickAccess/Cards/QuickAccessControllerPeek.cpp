#include "QuickAccess/Cards/QuickAccessController.h"

#include "QuickAccess/Cards/PileHost.h"
#include "QuickAccess/SpacePeekPresenter.h"
#include "QuickAccess/SpacePeekSource.h"

using Platform::Rect;

// The preview cards' side of the Space-bar peek: which card is peeked, the geometry handed
// over, the countdown hold while it shows, the pointer poll that swaps between the cards of
// one pile, and the clean-up when it ends.

namespace {

// A global rectangle (y up) in the peek's points: from the top left of the display, y down.
QRectF inPeekSpace(const Rect& r, const Rect& screen)
{
    return QRectF(r.minX() - screen.minX(), screen.height() - (r.minY() - screen.minY()) - r.height(), r.width(),
                  r.height());
}

} // namespace

void QuickAccessController::armPeek()
{
    if (m_env.peek)
        m_env.peek->arm(*this);
}

void QuickAccessController::disarmPeek()
{
    if (m_env.peek)
        m_env.peek->disarm(*this);
}

void QuickAccessController::dismissPeek()
{
    if (m_env.peek)
        m_env.peek->dismiss(*this);
    if (m_peekingCardID)
        peekEnded(); // no peek to tell us
}

void QuickAccessController::spacePeekShow()
{
    if (!m_hoveredCardID)
        return;
    const QUuid id = *m_hoveredCardID;
    const HostPtr host = hostHolding(id);
    if (!host || !peekDisplay(*host))
        return;
    beginPeek(id, *host);
    m_peekOverCards = true;
    showPeek(id, host, false, true);
    startPeekPoll();
}

void QuickAccessController::quickLookCard(const QUuid& cardID)
{
    if (m_peekingCardID == cardID) {
        dismissPeek();
        return;
    }
    const HostPtr host = hostHolding(cardID);
    if (!host || !peekDisplay(*host))
        return;
    if (m_peekingCardID)
        dismissPeek();
    beginPeek(cardID, *host);
    m_peekOverCards = false; // opened from the menu, wherever the pointer is
    showPeek(cardID, host, false, false);
    startPeekPoll();
}

void QuickAccessController::spacePeekDismissed() { peekEnded(); }

std::optional<QuickAccessController::Display> QuickAccessController::peekDisplay(const PileHost& host) const
{
    return displayOf(host);
}

void QuickAccessController::beginPeek(const QUuid& cardID, PileHost& host)
{
    m_peekingCardID = cardID;
    // The peeked card shows no running countdown; the hold stops every other one.
    cancelTimer(cardID, host);
    host.pile().setDeadline(std::nullopt, 0, cardID);
    holdCountdowns(CountdownHold::peek, true);
}

void QuickAccessController::showPeek(const QUuid& cardID, const HostPtr& host, bool isSwap, bool spaceDriven)
{
    const auto card = host->pile().card(cardID);
    const auto d = peekDisplay(*host);
    if (!card || !d || !m_env.peek)
        return;
    SpacePeekContent content;
    content.image = card->image;
    content.naturalSize = QSizeF(card->image.size()); // one point per pixel
    content.avoidRect = inPeekSpace(host->panel().frame(), d->frame);
    for (const Rect& r : cardRects(*host))
        content.litRects.append(inPeekSpace(r, d->frame));
    content.safeRect = inPeekSpace(d->visibleFrame, d->frame);
    if (isSwap)
        m_env.peek->swap(content);
    else
        m_env.peek->show(content, *d, *this, spaceDriven);
}

void QuickAccessController::startPeekPoll()
{
    stopPeekPoll();
    schedulePeekPoll();
}

void QuickAccessController::schedulePeekPoll()
{
    QPointer<QuickAccessController> self(this);
    m_peekPoll = m_env.scheduler->after(peekPollInterval, [self] {
        if (!self)
            return;
        self->peekPollTick();
        if (self && self->m_peekPoll && self->m_peekingCardID)
            self->schedulePeekPoll();
    });
}

void QuickAccessController::stopPeekPoll()
{
    if (m_peekPoll)
        m_peekPoll->cancel();
    m_peekPoll.reset();
    m_lastPeekMouse.reset();
}

void QuickAccessController::peekPollTick()
{
    if (!m_peekingCardID)
        return;
    const HostPtr peekedHost = hostHolding(*m_peekingCardID);
    if (!peekedHost) {
        dismissPeek();
        return;
    }
    const auto mouse = pointerLocation();
    if (!mouse || (m_lastPeekMouse && *m_lastPeekMouse == *mouse))
        return;
    m_lastPeekMouse = mouse;
    if (m_peekOverCards && !nearCards(*peekedHost, *mouse)) {
        dismissPeek(); // the pointer has left the cards the peek was opened over
        return;
    }
    // Only between the cards of the peeked card's own pile.
    const auto hit = cardHit(*mouse);
    if (!hit || hit->second == *m_peekingCardID || hit->first != peekedHost || !peekDisplay(*hit->first))
        return;
    m_peekingCardID = hit->second;
    cancelTimer(hit->second, *hit->first);
    hit->first->pile().setDeadline(std::nullopt, 0, hit->second);
    showPeek(hit->second, hit->first, true, true);
}

bool QuickAccessController::nearCards(const PileHost& host, Platform::Point p) const
{
    const double reach = SpacePeekPresenter::leaveTolerance * host.pile().scale();
    for (const Rect& r : cardRects(host)) {
        if (r.insetBy(-reach, -reach).contains(p))
            return true;
    }
    return false;
}

void QuickAccessController::peekEnded()
{
    stopPeekPoll();
    m_peekingCardID.reset();
    holdCountdowns(CountdownHold::peek, false);
    // On the next turn, so a peek opened by the same event finds the field set and stays.
    QPointer<QuickAccessController> self(this);
    m_env.scheduler->after(0, [self] {
        if (!self || self->m_peekingCardID)
            return;
        // The pointer went unwatched while the peek showed.
        self->refreshPointerRouting();
        const auto p = self->pointerLocation();
        const auto hit = p ? self->cardHit(*p) : std::nullopt;
        self->m_hoveredCardID = hit ? std::optional(hit->second) : std::nullopt;
        if (hit)
            self->armPeek();
        else
            self->disarmPeek();
    });
}
