/*
 * Brings a capture onto the screen as a card in two stages. present() picks the display, prepares
 * the pile's panel, builds the card and starts its countdown; insert() adds it to the pile on a
 * later scheduler turn, and m_arrivingCards holds its id in between. During an animated entrance
 * the new card is drawn apart from the column until finishEntrance() joins them. Cards the pile
 * pushes out to make room then have their timers, menu, hover and searches cleared.
 */
#include "QuickAccess/Cards/QuickAccessController.h"

#include "Capture/Imaging/ImageExtensions.h"
#include "QuickAccess/Cards/QuickAccessColumnView.h"
#include "QuickAccess/Cards/PileHost.h"
#include "QuickAccess/Toasts/ToastScheduler.h"

using Platform::Rect;

namespace {

// Added to the entrance's duration so that finishEntrance() comes after the animation's end, not
// in the middle of its last frame.
constexpr double entranceSlack = 0.05;

} // namespace

QSet<QUuid> QuickAccessController::liveCardIDs() const
{
    // Arriving cards are in no pile yet, so they are counted from here; the set drops the
    // duplicates.
    QSet<QUuid> ids = m_arrivingCards;
    for (const auto& [id, host] : m_hosts) {
        for (const auto& card : host->pile().cards())
            ids.insert(card->id);
    }
    return ids;
}

// When following the mouse, the given display wins if it can still be found, then the one under
// the pointer. Otherwise the primary display wins and the given one is only the fallback.
std::optional<QuickAccessController::Display> QuickAccessController::targetDisplay(std::optional<DisplayId> given) const
{
    if (followsMouse()) {
        if (given) {
            if (const auto d = display(*given))
                return d;
        }
        return displayUnderPointer();
    }
    if (const auto primary = primaryDisplay())
        return primary;
    return given ? display(*given) : std::nullopt;
}

// Returns the result's id in every case, even when no display was found and no card was made, so
// an id is no proof of a card on screen.
QUuid QuickAccessController::present(const Presentation& p)
{
    const QUuid id = p.result.id;
    showColumns(); // a new capture brings tucked piles back
    // A card on screen, or on its way there, is brought forward instead of shown twice.
    if (const HostPtr shown = hostHolding(id); shown || m_arrivingCards.contains(id)) {
        if (shown)
            shown->panel().orderFront();
        if (p.didCopyToClipboard)
            markCopied(id);
        if (m_env.refreshOpenCaptures)
            m_env.refreshOpenCaptures();
        return id;
    }
    const auto target = targetDisplay(p.display);
    if (!target)
        return id; // no display to show it on
    const HostPtr host = hostFor(*target);
    applyScale(*host, *target);
    host->pile().softCap = maxVisibleCards(*target);
    // The new card is not in the pile yet, hence the plus one. With a cap of 4, a pile of 2 is
    // sized for 3, and a pile of 4 stays at 4.
    sizeAndPlace(*host, std::min(int(host->pile().cards().size()) + 1, host->pile().softCap), *target);
    host->panel().orderFront();

    const auto card = makeCard(id, p.result, p.baseResult, p.annotations, p.savedFile, p.didCopyToClipboard, p.sharedPNG,
                               p.pendingFull);
    armTimer(*card, *host);
    detectQRCode(id, card->image);
    // Set before the insert is scheduled, so a second present() of the same id in the gap takes
    // the early branch above.
    m_arrivingCards.insert(id);
    QPointer<QuickAccessController> self(this);
    // Held weakly so that a pile ending before the insert is not kept alive by it; insert() then
    // finds another.
    const std::weak_ptr<PileHost> intended = host;
    m_env.scheduler->after(0, [self, intended, card, target = *target, copied = p.didCopyToClipboard] {
        if (self)
            self->insert(intended, card, target, copied);
    });
    if (m_env.refreshOpenCaptures)
        m_env.refreshOpenCaptures();
    return id;
}

void QuickAccessController::presentAndEdit(const CaptureResult& result, const std::optional<QString>& savedFile,
                                           bool didCopyToClipboard, std::optional<DisplayId> display,
                                           const std::optional<CaptureResult>& baseResult, const AnnotationList& annotations)
{
    Presentation p;
    p.result = result;
    p.savedFile = savedFile;
    p.didCopyToClipboard = didCopyToClipboard;
    p.display = display;
    p.baseResult = baseResult;
    p.annotations = annotations;
    const QUuid id = present(p);
    // The card is in its pile by then.
    QPointer<QuickAccessController> self(this);
    // Queued after the insert that present() scheduled, and relies on that order. The editor
    // starts from the unannotated base when there is one, otherwise from the result itself.
    m_env.scheduler->after(0, [self, id, base = baseResult.value_or(result), annotations] {
        if (self)
            self->beginEditing(id, base, annotations);
    });
}

void QuickAccessController::insert(const std::weak_ptr<PileHost>& intended, const std::shared_ptr<CaptureCard>& card,
                                   const Display& target, bool copied)
{
    // Comes first so that the id is also released on the early return below.
    m_arrivingCards.remove(card->id);
    HostPtr host = intended.lock();
    // A live host is not enough: one that is closing can outlive its place in m_hosts. It counts
    // only if the map still holds this same host under its display.
    const auto it = host ? m_hosts.find(host->displayID) : m_hosts.end();
    Display on = target;
    if (it == m_hosts.end() || it->second != host) {
        // The pile closed or was folded into another since: the card goes into the pile the
        // display has now, made anew if need be, and counts down there.
        if (host)
            cancelTimer(card->id, *host);
        // The display is looked up again because its geometry may have changed since present(). If
        // it is gone the primary one is used, and with no display at all the card is dropped.
        const auto now = display(target.id);
        const auto d = now ? now : primaryDisplay();
        if (!d)
            return;
        on = *d;
        host = hostFor(on);
        applyScale(*host, on);
        host->pile().softCap = maxVisibleCards(on);
        sizeAndPlace(*host, std::min(int(host->pile().cards().size()) + 1, host->pile().softCap), on);
        host->panel().orderFront();
        armTimer(*card, *host);
    }
    const std::vector<QUuid> evicted = animatedInsert(card, host, on);
    if (copied)
        markCopied(card->id);
    for (const QUuid& id : evicted)
        cleanupEvictedCard(id, *host);
    // The panel's solid region has changed without the pointer moving, so routing is run by hand.
    refreshPointerRouting();
    if (m_env.refreshOpenCaptures)
        m_env.refreshOpenCaptures();
}

// Returns the ids the pile pushed out; the caller must clean them up, as nothing here does.
std::vector<QUuid> QuickAccessController::animatedInsert(const std::shared_ptr<CaptureCard>& card, const HostPtr& host,
                                                         const Display& d)
{
    QuickAccessPile& pile = host->pile();
    PilePanel& panel = host->panel();
    if (reduceMotion()) {
        const std::vector<QUuid> evicted = pile.add(card);
        seedHoverIfPointerOnNewCard(card->id, host);
        return evicted;
    }
    // A panel shows one arriving card at a time, so an entrance still running is completed before
    // the next begins.
    finishEntrance(host);
    // Tells entrances apart: if a second card arrives while the first one's timer is pending, that
    // timer holds 1, finds 2, and leaves the newer entrance alone.
    const int generation = ++host->entranceGeneration;
    const PreviewPosition position = corner();
    const double s = QuickAccessLayout::scale(d);

    // The split is set before the card is added, so the column never draws it at its final place
    // ahead of the entrance.
    panel.column().setSplit(EntranceSplit::allExcept(card->id));
    const std::vector<QUuid> evicted = pile.add(card);
    seedHoverIfPointerOnNewCard(card->id, host);
    panel.beginArriving().setSplit(EntranceSplit::only(card->id));
    refreshPanel(*host);

    // Vertically the offset is one card and its gap, horizontally one card and the panel's inset,
    // both at the display's scale. A top left pile gets both negative, a bottom right pile both
    // positive.
    const double step = (QuickAccessLayout::cardH + QuickAccessLayout::cardGap) * s;
    const double slide = (QuickAccessLayout::cardW + QuickAccessLayout::panelInset) * s;
    const double seconds = PilePanel::entranceDuration();
    // Without a compositor the panel is cut to the cards' final shape: moving cards would
    // show cut off, so they simply appear.
    if (panel.hasCompositor())
        panel.playEntrance(isTop(position) ? -step : step, isLeft(position) ? -slide : slide, seconds);
    panel.column().setInert(true);

    QPointer<QuickAccessController> self(this);
    const std::weak_ptr<PileHost> weak = host;
    m_env.scheduler->after(seconds + entranceSlack, [self, weak, generation] {
        const HostPtr h = weak.lock();
        if (self && h && h->entranceGeneration == generation)
            self->finishEntrance(h);
    });
    return evicted;
}

// Reached from the timer and from the next insert, so it returns at once when nothing is arriving.
void QuickAccessController::finishEntrance(const HostPtr& host)
{
    PilePanel& panel = host->panel();
    if (!panel.arriving())
        return;
    syncHoveredCard(host);
    // The column draws the new card again before the arriving view is removed; the other way round
    // it would vanish for a moment.
    panel.column().setSplit(std::nullopt);
    // The column takes the pointer before the arriving card goes, so that a pointer resting on
    // the new card passes to its lasting view without a gap: its hover and tooltip stay.
    panel.column().setInert(false);
    panel.endArriving();
}

void QuickAccessController::cleanupEvictedCard(const QUuid& cardID, PileHost& host)
{
    cancelTimer(cardID, host);
    // A card shown again later under the same id must count down again.
    m_frozenCards.remove(cardID);
    letGoOfPointer(cardID);
    dismissQuickActionsMenu(cardID);
    // With its entry gone, a QR pass still waiting for this card no longer counts as current and
    // stops.
    m_qrSearches.remove(cardID);
    m_turns.remove(cardID);
}

// If this ends a peek, peekEnded() works out the hovered card again on a later turn, by which time
// the leaving card is out of its pile and cannot be picked.
void QuickAccessController::letGoOfPointer(const QUuid& cardID)
{
    if (m_hoveredCardID == cardID) {
        m_hoveredCardID.reset();
        disarmPeek();
    }
    if (m_peekingCardID == cardID)
        dismissPeek();
}
