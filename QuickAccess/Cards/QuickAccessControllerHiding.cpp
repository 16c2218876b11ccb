/*
 * Two independent states hide the piles: m_hiddenForCapture fades the panels in place and stops
 * their timers, while m_columnsHidden takes them off screen and leaves a restore pill per display.
 * Either can be set while the other holds, so each path checks the other's flag before it makes
 * something visible. Tucking and restoring share m_tuckGeneration, which lets delayed work see
 * that a later tuck or restore has overtaken it. Timers and hover are worked out anew whenever the
 * piles return.
 */
#include "QuickAccess/Cards/QuickAccessController.h"

#include "Platform/WindowRoles.h"
#include "QuickAccess/Cards/EdgeScrollView.h"
#include "QuickAccess/Cards/PileHost.h"
#include "QuickAccess/Cards/QuickAccessPile.h"
#include "QuickAccess/Cards/RestorePillPanel.h"
#include "QuickAccess/Toasts/ToastScheduler.h"

#include <QEasingCurve>

using Platform::Rect;

// The piles get out of the way twice over: a few points aside while a capture runs, and past
// the screen edge behind a restore pill when the user tucks them away.

namespace {

constexpr double stepAsideDistance = 14;
constexpr double stepAsideSeconds = 0.12;
constexpr double stepBackSeconds = 0.16;
constexpr double tuckSeconds = 0.26;
constexpr double comeBackDistance = 110;
constexpr double comeBackSeconds = 0.3;
// A little longer than comeBackSeconds, so pointer routing is refreshed once the panels have come
// to rest.
constexpr double restoreSettle = 0.34;

QEasingCurve comeBackCurve()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    // The first control point lies above 1, so the motion passes its end by less than half a
    // percent before settling: under half a point over comeBackDistance.
    curve.addCubicBezierSegment(QPointF(0.22, 1.12), QPointF(0.36, 1.0), QPointF(1, 1));
    return curve;
}

} // namespace

// Towards the screen edge, in a panel's own y-down points: up at the top corners.
double QuickAccessController::towardEdge(double distance) const
{
    // A step of 14 becomes -14 at a top corner and stays 14 at a bottom one.
    return isTop(corner()) ? -distance : distance;
}

void QuickAccessController::setHiddenForCapture(bool hidden)
{
    if (hidden == m_hiddenForCapture)
        return;
    // Set before the rest: mouseDidMove, called last on the way back, returns at once while this
    // is true.
    m_hiddenForCapture = hidden;
    const double dy = towardEdge(stepAsideDistance);
    for (const auto& [id, host] : m_hosts) {
        host->panel().setIgnoresMouseEvents(hidden);
        stepAside(host->panel(), hidden, dy);
    }
    for (const auto& [id, pill] : m_restorePills)
        pill->setHiddenForCapture(hidden, dy, reduceMotion());
    if (hidden) {
        // The deadlines stay: the countdowns go on where they were once the capture is over.
        for (const auto& [id, host] : m_hosts)
            cancelAllTimers(*host);
        // A move to the display the pointer just crossed to would fire mid-capture.
        cancelPendingRelocation();
        m_hoveredCardID.reset();
        disarmPeek();
        return;
    }
    const auto p = pointerLocation();
    const auto hit = p ? cardHit(*p) : std::nullopt;
    // Hovering is worked out before the timers resume, from where the pointer is now rather than
    // where it was before the capture. The loops run over copies, so a change to the piles on the
    // way cannot upset them.
    for (const auto& [id, host] : std::map(m_hosts)) {
        host->hovering = false;
        if (p) {
            for (const Rect& r : solidRegion(*host))
                host->hovering = host->hovering || r.contains(*p);
        }
        for (const auto& card : std::vector(host->pile().cards()))
            resumeTimer(*card, *host);
        // The hit names one host at most, so the others have their hovered card cleared.
        const bool here = hit && hit->first == host;
        host->pile().setHoveredCardID(here ? std::optional(hit->second) : std::nullopt);
        if (here) {
            m_hoveredCardID = hit->second;
            armPeek();
        }
        refreshPanel(*host);
    }
    refreshPointerRouting();
    // The pointer went unwatched meanwhile: the piles follow it from where it is now.
    mouseDidMove();
}

void QuickAccessController::stepAside(PilePanel& panel, bool hidden, double dy)
{
    // A panel that is off screen, such as a tucked one, is left alone; otherwise the end of a
    // capture would fade it in.
    if (!panel.isOrderedFront())
        return;
    if (reduceMotion()) {
        panel.setAlpha(hidden ? 0 : 1);
        return;
    }
    const double seconds = hidden ? stepAsideSeconds : stepBackSeconds;
    const QEasingCurve curve(hidden ? QEasingCurve::InQuad : QEasingCurve::OutQuad);
    // At a bottom corner the content goes from 0 to 14 in 0.12 s when hiding, and from 14 back to
    // 0 in 0.16 s on return. The fade runs on the panel itself over the same time.
    panel.moveContent(hidden ? 0 : dy, hidden ? dy : 0, 1, 1, seconds, curve);
    panel.animateAlpha(hidden ? 0 : 1, seconds);
}

void QuickAccessController::hideColumns()
{
    if (m_columnsHidden)
        return;
    m_columnsHidden = true;
    // If the first tuck is number 1, restoring makes it 2 and tucking again 3; the first tuck's
    // delayed work then finds 3 and leaves the panels alone.
    const int generation = ++m_tuckGeneration;
    m_hoveredCardID.reset();
    disarmPeek();
    for (const auto& [id, host] : m_hosts) {
        cancelAllTimers(*host);
        // Unlike during a capture, the deadlines are dropped too: showColumns arms the countdowns
        // afresh, so no card runs out while tucked away.
        for (const auto& card : std::vector(host->pile().cards()))
            host->pile().setDeadline(std::nullopt, 0, card->id);
    }
    // A pile whose display has gone is re-homed first, as the change of displays will have it:
    // each pill is filed under the display it shows on, and goes with its pile.
    if (const auto main = primaryDisplay()) {
        for (const auto& [id, host] : std::map(m_hosts)) {
            // Re-homing one pile may change the map the copy was taken from, so a host is moved
            // only if it is still the one filed under its id.
            const auto it = m_hosts.find(host->displayID);
            if (it != m_hosts.end() && it->second == host && !display(host->displayID))
                rehome(host, *main);
        }
    }
    QPointer<QuickAccessController> self(this);
    for (const auto& [id, host] : std::map(m_hosts)) {
        const auto d = displayOf(*host);
        if (host->pile().cards().empty() || !d)
            continue;
        PilePanel& panel = host->panel();
        // Without a compositor or with reduced motion there is no slide, and the panel goes at
        // once.
        if (reduceMotion() || !panel.hasCompositor()) {
            panel.orderOut();
        } else {
            panel.moveContent(0, towardEdge(panel.height()), 1, 0, tuckSeconds, QEasingCurve::InQuad);
            const std::weak_ptr<PileHost> weak = host;
            // Only for this tuck: piles brought back meanwhile stay on screen.
            m_env.scheduler->after(tuckSeconds, [self, weak, generation] {
                const HostPtr h = weak.lock();
                if (!h || !self || self->m_tuckGeneration != generation || !self->m_columnsHidden)
                    return;
                h->panel().orderOut();
                // The content was left shifted and transparent by the slide; it is put back once
                // the panel is off screen.
                h->panel().resetContent();
            });
        }
        showRestorePill(host->displayID, *d);
    }
}

void QuickAccessController::showColumns()
{
    if (!m_columnsHidden)
        return;
    m_columnsHidden = false;
    // Stays set until the delayed step below, which only the latest tuck or restore carries out.
    m_restoringColumns = true;
    const int generation = ++m_tuckGeneration;
    const bool animated = !reduceMotion();
    dismissRestorePills(animated);
    const auto p = pointerLocation();
    for (const auto& [id, host] : std::map(m_hosts)) {
        const auto d = displayOf(*host);
        if (host->pile().cards().empty() || !d)
            continue;
        // Scale and card limit are taken again, as the display may have changed while the piles
        // were away. Cards beyond the limit go before the panel is sized for those left.
        applyScale(*host, *d);
        host->pile().softCap = maxVisibleCards(*d);
        for (const QUuid& evicted : host->pile().trimOverflow())
            cleanupEvictedCard(evicted, *host);
        sizeAndPlace(*host, int(host->pile().cards().size()), *d);
        host->hovering = false;
        if (p) {
            for (const Rect& r : solidRegion(*host))
                host->hovering = host->hovering || r.contains(*p);
        }
        armCountdowns(*host);
        PilePanel& panel = host->panel();
        // Clears what a tuck still under way has done to the content, since that tuck's own
        // clean-up no longer runs.
        panel.resetContent();
        // During a capture the panel returns transparent, and setHiddenForCapture(false) fades it
        // in.
        panel.setAlpha(m_hiddenForCapture ? 0 : 1);
        panel.orderFront();
        if (animated && panel.hasCompositor())
            panel.moveContent(towardEdge(comeBackDistance), 0, 0, 1, comeBackSeconds, comeBackCurve());
        refreshPanel(*host);
    }
    QPointer<QuickAccessController> self(this);
    m_env.scheduler->after(animated ? restoreSettle : 0, [self, generation] {
        if (!self || self->m_tuckGeneration != generation)
            return;
        self->m_restoringColumns = false;
        self->refreshPointerRouting();
    });
}

// Replaces any pill already filed under this display. Clicking any pill brings back every pile,
// not just the one beside it.
void QuickAccessController::showRestorePill(DisplayId display, const Display& on)
{
    removeRestorePill(display);
    Platform::WindowRoles& roles = windowRoles();
    QPointer<QuickAccessController> self(this);
    const auto restore = [self] {
        if (self)
            self->showColumns();
    };
    const PreviewPosition position = corner();
    PillPtr pill(new RestorePillPanel(roles, !isTop(position),
                                      [self] { return self ? self->corner() : PreviewPosition::bottomRight; }, restore));
    if (m_env.registerOwnWindow)
        m_env.registerOwnWindow(*pill);
    tooltips().watch(*pill);
    const Rect rest = QuickAccessLayout::restorePillRestFrame(
        Platform::Size{RestorePillPanel::panelWidth, RestorePillPanel::panelHeight}, on.visibleFrame,
        QuickAccessLayout::scale(on), position);
    pill->slideIn(rest, m_env.screenSpace ? m_env.screenSpace() : Platform::ScreenSpace(QRectF()), reduceMotion());
    // A pill made during a capture starts out hidden, without motion.
    if (m_hiddenForCapture)
        pill->setHiddenForCapture(true, 0, true);
    m_restorePills[display] = std::move(pill);
}

void QuickAccessController::dismissRestorePills(bool animated)
{
    // Out of the list at once; each slides away on its own and then goes.
    for (auto& [id, pill] : m_restorePills)
        RestorePillPanel::slideOutAndRetire(std::move(pill), animated);
    m_restorePills.clear();
}

void QuickAccessController::removeRestorePill(DisplayId display)
{
    // Erasing destroys the pill at once, with no slide; dismissRestorePills is the animated way
    // out.
    m_restorePills.erase(display);
}

void QuickAccessController::removeAllRestorePills()
{
    m_restorePills.clear();
}

void QuickAccessController::repositionRestorePills()
{
    const PreviewPosition position = corner();
    for (const auto& [id, pill] : m_restorePills) {
        // A pill whose display has gone is placed on the primary one but keeps its old key.
        const auto d = display(id) ? display(id) : primaryDisplay();
        if (!d)
            continue;
        pill->setFrame(QuickAccessLayout::restorePillRestFrame(Platform::Size{pill->frame().width(), pill->frame().height()},
                                                               d->visibleFrame, QuickAccessLayout::scale(*d), position),
                       m_env.screenSpace ? m_env.screenSpace() : Platform::ScreenSpace(QRectF()));
    }
}

// The pointer is not owned by the caller and lasts only until the pill is removed, replaced or
// dismissed.
RestorePillPanel* QuickAccessController::restorePill(DisplayId display) const
{
    const auto it = m_restorePills.find(display);
    return it == m_restorePills.end() ? nullptr : it->second.get();
}
