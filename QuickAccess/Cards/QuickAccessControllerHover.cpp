/*
 * While any pile is open, each pointer report is turned into three things: which panels take mouse
 * events, which piles count as hovered, and the one card in m_hoveredCardID that arms or disarms
 * the Space peek. The piles' own hover callbacks, attached in wire(), change the same state, so
 * the two routes must agree. Hovering a pile stops its countdowns and leaving it arms them again.
 * Both routes stay quiet about hover while columns are being restored, and the pointer route also
 * waits out a panel's entrance, which ends with syncHoveredCard().
 */
#include "QuickAccess/Cards/QuickAccessController.h"

#include "Platform/GlobalPointer.h"
#include "Platform/Services.h"
#include "QuickAccess/Cards/CloseAllBarView.h"
#include "QuickAccess/Cards/PileHost.h"

using Platform::Rect;

// Which pile takes the pointer, which pile is hovered, and which card the Space key would peek.

Platform::GlobalPointer* QuickAccessController::globalPointer() const
{
    return m_env.pointer ? m_env.pointer.get() : Platform::services().find<Platform::GlobalPointer>().get();
}

// The pointer reports root coordinates, while panel frames and card slots are global, so the
// position is converted before it is compared with them. Nothing is returned when there is no
// pointer service or it has no position; callers treat that as a pointer outside every pile.
std::optional<Platform::Point> QuickAccessController::pointerLocation() const
{
    Platform::GlobalPointer* pointer = globalPointer();
    const std::optional<QPointF> root = pointer ? pointer->location() : std::nullopt;
    if (!root)
        return std::nullopt;
    return (m_env.screenSpace ? m_env.screenSpace() : Platform::ScreenSpace(QRectF())).toGlobal(*root);
}

// Keeps one observer registered exactly as long as m_hosts is not empty, so it has to run after
// m_hosts gains its first pile or loses its last. A nonzero m_pointerObserver means registered,
// which makes repeated calls harmless.
void QuickAccessController::refreshMouseMonitors()
{
    Platform::GlobalPointer* pointer = globalPointer();
    if (!m_hosts.empty()) {
        if (m_pointerObserver || !pointer)
            return;
        QPointer<QuickAccessController> self(this);
        m_pointerObserver = pointer->addObserver([self] {
            if (self)
                self->refreshPointerRouting();
        });
        return;
    }
    if (m_pointerObserver && pointer)
        pointer->removeObserver(m_pointerObserver);
    m_pointerObserver = 0;
}

// Does nothing during a capture or a peek, so hover can be stale afterwards; peekEnded() calls
// this again for that reason.
void QuickAccessController::refreshPointerRouting()
{
    if (m_hiddenForCapture || m_peekingCardID)
        return;
    const std::optional<Platform::Point> p = pointerLocation();
    const auto hit = p ? cardHit(*p) : std::nullopt;
    std::optional<QUuid> hovered;
    bool settled = true;
    // The loop runs over a copy because the hover calls below can reach callbacks that change
    // m_hosts. The copied pointers also keep each host alive for its turn.
    for (const auto& [id, host] : std::map(m_hosts)) {
        PilePanel& panel = host->panel();
        // A panel fading in or out is left as it is.
        if (!panel.isOrderedFront() || panel.alpha() <= 0.5)
            continue;
        const bool ignoredBefore = panel.ignoresMouseEvents();
        bool inside = false;
        if (p) {
            for (const Rect& r : solidRegion(*host))
                inside = inside || r.contains(*p);
        }
        // The two flags are equal just when the panel is in the wrong state: ignoring events with
        // the pointer inside (true, true), or taking them with it outside (false, false).
        if (ignoredBefore == inside)
            panel.setIgnoresMouseEvents(!inside);
        if (panel.arriving() || m_restoringColumns) {
            settled = false; // hover waits for the entrance or the restore to end
            continue;
        }
        QuickAccessPile& pile = host->pile();
        if (inside) {
            if (!host->hovering)
                setHover(true, host);
            // Applies only on the pass where the panel stops ignoring events; after that the pile
            // reports card changes itself through onHoveredCardChanged.
            if (ignoredBefore && hit && hit->first == host && pile.hoveredCardID() != hit->second)
                pile.setHoveredCardID(hit->second);
            if (!hovered)
                hovered = pile.hoveredCardID();
        } else {
            if (host->hovering)
                setHover(false, host);
            if (pile.hoveredCardID())
                pile.setHoveredCardID(std::nullopt);
        }
    }
    // With one pile still arriving or restoring, the result is incomplete, so the old hovered card
    // stands. An unchanged card is skipped too, so the peek is not armed again on every pointer
    // move.
    if (!settled || m_hoveredCardID == hovered)
        return;
    m_hoveredCardID = hovered;
    const auto& peek = hovered ? m_env.armPeek : m_env.disarmPeek;
    if (peek)
        peek();
}

void QuickAccessController::wire(const HostPtr& host)
{
    QPointer<QuickAccessController> self(this);
    // The callbacks are stored on the host's own pile, so a strong pointer in them would keep the
    // host alive after it has left m_hosts.
    const std::weak_ptr<PileHost> weak = host;
    QuickAccessPile& pile = host->pile();
    pile.onHoverChanged = [self, weak](bool hovering) {
        if (const HostPtr h = weak.lock(); self && h)
            self->setHover(hovering, h);
    };
    pile.onHoveredCardChanged = [self](const std::optional<QUuid>& id) {
        if (!self)
            return;
        self->m_hoveredCardID = id;
        const auto& peek = id ? self->m_env.armPeek : self->m_env.disarmPeek;
        if (peek)
            peek();
    };
    pile.onCloseAll = [self] {
        if (self)
            self->dismissAll();
    };
    // The bar reports in its own space (top left, y down); the host keeps it in the panel's
    // (bottom left, y up), where the bar sits at the origin.
    pile.onCloseAllPillFrame = [self, weak](const QRectF& rect) {
        const HostPtr h = weak.lock();
        if (!self || !h)
            return;
        const double barHeight = h->panel().bar().height();
        // Flips y: in a bar 40 high, a pill at y 5 with height 20 has its bottom at 25, so it is
        // kept at y 15.
        h->closeAllPillRect = rect.isNull() ? Rect::zero()
                                            : Rect(rect.x(), barHeight - rect.bottom(), rect.width(), rect.height());
        self->refreshPanel(*h);
    };
}

void QuickAccessController::setHover(bool hovering, const HostPtr& host)
{
    if (m_restoringColumns)
        return;
    host->hovering = hovering;
    if (hovering)
        stopCountdowns(*host);
    else
        armCountdowns(*host);
    refreshPanel(*host);
}

// Slots and cards are matched by index, so inSlotOrder() must give the cards in the order
// cardRects() gives the slots. The loop stops at the shorter list: a card without a slot cannot be
// hit.
std::optional<std::pair<QuickAccessController::HostPtr, QUuid>> QuickAccessController::cardHit(Platform::Point point) const
{
    if (m_columnsHidden)
        return std::nullopt;
    const PreviewPosition position = corner();
    for (const auto& [id, host] : m_hosts) {
        if (!host->panel().hasFrame() || !host->panel().frame().contains(point))
            continue;
        const std::vector<Rect> cardSlots = cardRects(*host);
        const auto cards = inSlotOrder(host->pile(), position);
        for (std::size_t i = 0; i < cardSlots.size() && i < cards.size(); ++i) {
            if (cardSlots[i].contains(point))
                return std::pair(host, cards[i]->id);
        }
    }
    return std::nullopt;
}

// Covers a card that appears under a resting pointer, where no movement would report it. The card
// must already be in the pile, or cardHit() cannot find it.
void QuickAccessController::seedHoverIfPointerOnNewCard(const QUuid& cardID, const HostPtr& host)
{
    const auto p = pointerLocation();
    const auto hit = p ? cardHit(*p) : std::nullopt;
    if (!hit || hit->first != host || hit->second != cardID)
        return;
    host->pile().setHoveredCardID(cardID);
    m_hoveredCardID = cardID;
    if (m_env.armPeek)
        m_env.armPeek();
    setHover(true, host);
}

// Catches up on the hover that refreshPointerRouting() skipped during an entrance. The pile counts
// as hovered anywhere in the panel's frame here, not just over its solid region.
void QuickAccessController::syncHoveredCard(const HostPtr& host)
{
    const auto p = pointerLocation();
    setHover(p && host->panel().frame().contains(*p), host);
    const auto hit = p ? cardHit(*p) : std::nullopt;
    const std::optional<QUuid> card = hit && hit->first == host ? std::optional(hit->second) : std::nullopt;
    if (host->pile().hoveredCardID() == card)
        return;
    host->pile().setHoveredCardID(card);
    if (!card && (!m_hoveredCardID || !host->pile().contains(*m_hoveredCardID)))
        return; // another pile owns the hover
    m_hoveredCardID = card;
    const auto& peek = card ? m_env.armPeek : m_env.disarmPeek;
    if (peek)
        peek();
}

