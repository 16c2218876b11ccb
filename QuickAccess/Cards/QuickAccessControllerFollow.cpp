/*
 * Pointer movement drives a delayed merge of the piles: mouseDidMove keeps at most one pending
 * relocation, and once its dwell has run relocatePiles reduces m_hosts to a single entry under the
 * target display. absorbHost carries timers and cards across, while movePanel and finishPanelMove
 * fade a moved panel out and place it anew. The map key and the host's displayID have to agree
 * throughout, since later steps find and erase hosts by that id. The corner glide at the end is
 * separate and slides a panel within its display.
 */
#include "QuickAccess/Cards/QuickAccessController.h"

#include "Capture/DisplayHelpers.h"
#include "QuickAccess/Cards/PileHost.h"
#include "QuickAccess/Cards/RestorePillPanel.h"

#include <QEasingCurve>
#include <QVariantAnimation>

// With "previewsFollowMouse" on, every pile gathers on the display the pointer dwells on: the
// pile already there takes in the others' cards, else the pile with the newest card moves
// there and takes in the rest; the piles that gave up their cards fade away.

std::optional<DisplayId> QuickAccessController::pendingRelocationTarget() const
{
    return m_pendingRelocation ? std::optional(m_pendingRelocation->target) : std::nullopt;
}

// Gives nothing when the pointer's position is unknown or lies in no display's frame, so callers
// do nothing rather than fall back to the primary display.
std::optional<QuickAccessController::Display> QuickAccessController::displayStrictlyUnderPointer() const
{
    const auto p = pointerLocation();
    if (!p)
        return std::nullopt;
    for (const Display& d : displays()) {
        if (DisplayHelpers::mouseInRect(*p, d.frame))
            return d;
    }
    return std::nullopt;
}

void QuickAccessController::cancelPendingRelocation()
{
    if (m_pendingRelocation && m_pendingRelocation->work)
        m_pendingRelocation->work->cancel();
    m_pendingRelocation.reset();
}

void QuickAccessController::mouseDidMove()
{
    if (m_hiddenForCapture || m_hosts.empty() || !followsMouse())
        return;
    // Off every display a running dwell is left alone; the check when it ends decides whether the
    // move still holds.
    const auto screen = displayStrictlyUnderPointer();
    if (!screen)
        return;
    const DisplayId target = idOf(*screen);
    // m_hosts is not empty here, so this cannot pass by default. With nothing left to gather, a
    // dwell begun on another display is dropped.
    if (std::all_of(m_hosts.begin(), m_hosts.end(), [target](const auto& entry) { return entry.first == target; })) {
        cancelPendingRelocation();
        return;
    }
    // The dwell runs from the first event on the display, not the last.
    if (m_pendingRelocation && m_pendingRelocation->target == target)
        return;
    // Crossing from A over B to C before B's dwell ends cancels B's work and starts a full dwell
    // for C.
    cancelPendingRelocation();
    QPointer<QuickAccessController> self(this);
    auto work = m_env.scheduler->after(followDwell, [self, target] {
        if (!self)
            return;
        // Cleared before the check, so that if the pointer has left, its next move onto this
        // display can start a new dwell.
        self->m_pendingRelocation.reset();
        // Still there when the dwell ends.
        const auto now = self->displayStrictlyUnderPointer();
        if (now && self->idOf(*now) == target)
            self->relocatePiles(*now, target);
    });
    m_pendingRelocation = PendingRelocation{std::move(work), target};
}

// Key and displayID change together. The caller must hold its own HostPtr, not a reference to the
// map's element, because the erase destroys that element. A host already filed under newID would
// be replaced, so relocatePiles calls this only when there is none.
void QuickAccessController::rekey(const HostPtr& host, DisplayId newID)
{
    m_hosts.erase(host->displayID);
    host->displayID = newID;
    m_hosts[newID] = host;
}

void QuickAccessController::relocatePiles(const Display& screen, DisplayId targetID)
{
    // Collected first because the steps below erase and re-key entries of m_hosts.
    std::vector<HostPtr> others;
    for (const auto& [id, host] : m_hosts) {
        if (id != targetID)
            others.push_back(host);
    }
    if (others.empty())
        return;
    // Empty means that no host is filed under the target; a host without cards still counts as
    // present.
    const bool targetWasEmpty = !m_hosts.contains(targetID);
    HostPtr target;
    std::optional<DisplayId> movedFromID;
    if (!targetWasEmpty) {
        target = m_hosts.at(targetID);
    } else {
        // The pile whose newest card is the most recent; an empty pile counts as the distant past.
        const auto newest = [](const HostPtr& h) {
            const auto& cards = h->pile().cards();
            return cards.empty() ? QDateTime() : cards.back()->date;
        };
        // With last cards dated 10:00, none and 10:05, the first pile leads, the empty one is
        // passed over and the third wins. Equal dates keep the earlier candidate.
        target = others.front();
        for (const HostPtr& h : others) {
            const QDateTime d = newest(h);
            if (d.isValid() && (!newest(target).isValid() || d > newest(target)))
                target = h;
        }
        // Noted before rekey overwrites displayID; the pill is still filed under the old display.
        movedFromID = target->displayID;
        rekey(target, targetID);
    }
    // The cap follows the new display before trimOverflow below decides which cards must go.
    target->pile().softCap = maxVisibleCards(screen);

    for (const HostPtr& h : others) {
        if (h == target)
            continue;
        // The entry goes from the map first, while the pointer in others keeps the host alive for
        // absorbHost.
        m_hosts.erase(h->displayID);
        removeRestorePill(h->displayID);
        absorbHost(h, target);
    }
    for (const QUuid& id : target->pile().trimOverflow())
        cleanupEvictedCard(id, *target);
    refreshMouseMonitors();

    // A pile that has just moved here is no longer where the pointer hovered over it, so its cards
    // may count down again. A pile that was here already keeps its hover.
    if (targetWasEmpty) {
        target->hovering = false;
    } else if (target->hovering) {
        setHover(true, target); // the arrived cards stand still too
    }
    if (targetWasEmpty || !target->hovering) {
        for (const auto& card : std::vector(target->pile().cards()))
            resumeTimer(*card, *target);
    }

    if (m_columnsHidden) {
        applyScale(*target, screen);
        if (targetWasEmpty && movedFromID) {
            // Taking out the map node and changing its key keeps the same pill object, so the pill
            // travels with its pile instead of being built again.
            if (auto pill = m_restorePills.extract(*movedFromID); !pill.empty()) {
                pill.key() = targetID;
                m_restorePills.insert(std::move(pill));
            }
        }
        if (m_restorePills.contains(targetID))
            repositionRestorePills();
        else
            showRestorePill(targetID, screen);
        return;
    }
    // A pile from elsewhere fades out and in at its new place; one that was already here is only
    // resized to hold the cards it took in.
    if (targetWasEmpty) {
        movePanel(target, screen);
        return;
    }
    applyScale(*target, screen);
    sizeAndPlace(*target, int(target->pile().cards().size()), screen);
    target->panel().orderFront();
}

// Timers move before the cards, so that an evicted card is cleaned up against the target, which by
// then holds its timer. The source ends with no timers, cards or callbacks, and its fading panel
// can no longer act on the piles.
void QuickAccessController::absorbHost(const HostPtr& source, const HostPtr& target)
{
    // A card counting down in both keeps the target's countdown.
    for (auto it = source->timers.cbegin(); it != source->timers.cend(); ++it) {
        if (target->timers.contains(it.key()))
            it.value()->cancel();
        else
            target->timers.insert(it.key(), it.value());
    }
    source->timers.clear();
    const std::vector<QUuid> evicted = target->pile().absorb(source->pile().cards());
    source->pile().clear();
    for (const QUuid& id : evicted)
        cleanupEvictedCard(id, *target);
    source->pile().onHoverChanged = nullptr;
    source->pile().onHoveredCardChanged = nullptr;
    source->pile().onCloseAll = nullptr;
    animateOut(source);
}

void QuickAccessController::movePanel(const HostPtr& host, const Display& screen)
{
    if (host->pile().cards().empty())
        return;
    if (reduceMotion()) {
        applyScale(*host, screen);
        sizeAndPlace(*host, int(host->pile().cards().size()), screen);
        host->panel().orderFront();
        return;
    }
    host->panel().animateAlpha(0, followFadeOut);
    QPointer<QuickAccessController> self(this);
    // The id is captured rather than the host: the pile may be gone or emptied when the fade ends,
    // and finishPanelMove looks it up again.
    const DisplayId id = host->displayID;
    m_env.scheduler->after(followFadeOut, [self, id] {
        if (self)
            self->finishPanelMove(id);
    });
}

void QuickAccessController::finishPanelMove(DisplayId id)
{
    const auto it = m_hosts.find(id);
    if (it == m_hosts.end() || it->second->pile().cards().empty())
        return;
    PileHost& host = *it->second;
    // If the display went away during the fade, the panel is placed on the primary one.
    const auto screen = display(id) ? display(id) : primaryDisplay();
    if (!screen)
        return;
    applyScale(host, *screen);
    sizeAndPlace(host, int(host.pile().cards().size()), *screen);
    host.panel().orderFront();
    // Coming back after a capture belongs to the capture's own end.
    if (m_hiddenForCapture)
        return;
    host.panel().animateAlpha(1, followFadeIn);
}

namespace {

const QString cornerGlideName = QStringLiteral("cornerGlide");

} // namespace

// Stopping also disposes of the glide, which is started with DeleteWhenStopped. The panel stays at
// the frame it had reached.
void QuickAccessController::stopCornerGlide(PilePanel& panel)
{
    for (QVariantAnimation* running : panel.findChildren<QVariantAnimation*>(cornerGlideName, Qt::FindDirectChildrenOnly))
        running->stop();
}

void QuickAccessController::glideToCorner(const HostPtr& host, int count, const Display& d)
{
    const double s = QuickAccessLayout::scale(d);
    const auto to = QuickAccessLayout::panelFrame(count, corner(), d.visibleFrame, s);
    if (!to)
        return;
    PilePanel& panel = host->panel();
    // A newer corner change takes over from a glide still under way.
    stopCornerGlide(panel);
    // Read after the stop, so a new glide sets out from wherever the last one left the panel.
    const Platform::Rect from = panel.frame();
    const double bar = QuickAccessLayout::closeAllBarFrame(to->width(), s).height();
    const Platform::ScreenSpace space = m_env.screenSpace ? m_env.screenSpace() : Platform::ScreenSpace(QRectF());
    auto* glide = new QVariantAnimation(&panel);
    glide->setObjectName(cornerGlideName);
    glide->setDuration(int(cornerGlideSeconds * 1000));
    glide->setEasingCurve(QEasingCurve::InOutQuad);
    glide->setStartValue(0.0);
    glide->setEndValue(1.0);
    QPointer<QuickAccessController> self(this);
    // Held weakly, so a glide under way does not keep a discarded pile alive.
    const std::weak_ptr<PileHost> weak = host;
    const Platform::Rect end = *to;
    connect(glide, &QVariantAnimation::valueChanged, glide, [self, weak, from, end, bar, space](const QVariant& v) {
        const HostPtr h = weak.lock();
        if (!self || !h)
            return;
        // The value is already eased: a quarter of the way through the time InOutQuad gives 0.125,
        // so an edge going from 100 to 900 stands at 200.
        const double p = v.toDouble();
        const auto mix = [p](double a, double b) { return a + (b - a) * p; };
        h->panel().setFrame(Platform::Rect(mix(from.minX(), end.minX()), mix(from.minY(), end.minY()),
                                           mix(from.width(), end.width()), mix(from.height(), end.height())),
                            space, bar);
        self->refreshPanel(*h);
    });
    glide->start(QAbstractAnimation::DeleteWhenStopped);
}
