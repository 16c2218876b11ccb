#include "QuickAccess/Cards/QuickAccessController.h"

#include "QuickAccess/Cards/PileHost.h"

// While a capture runs the piles step out of its way; around it they make room for the card
// that comes, and give the room back when none does.

void QuickAccessController::prepareForIncomingCapture(std::optional<DisplayId> given)
{
    if (m_columnsHidden)
        return;
    std::optional<Display> target;
    if (followsMouse()) {
        target = given ? display(*given) : std::nullopt;
        if (!target)
            target = displayUnderPointer();
    } else {
        target = primaryDisplay();
    }
    if (!target)
        return;
    PileHost* h = host(idOf(*target));
    if (!h || h->pile().cards().empty())
        return;
    applyScale(*h, *target);
    h->pile().softCap = maxVisibleCards(*target);
    sizeAndPlace(*h, std::min(int(h->pile().cards().size()) + 1, h->pile().softCap), *target);
}

void QuickAccessController::settleAfterAbandonedCapture()
{
    for (const auto& [id, host] : m_hosts) {
        if (host->pile().cards().empty())
            continue;
        if (const auto d = displayOf(*host))
            sizeAndPlace(*host, int(host->pile().cards().size()), *d);
    }
}

void QuickAccessController::setHiddenForCapture(bool hidden)
{
    if (hidden == m_hiddenForCapture)
        return;
    m_hiddenForCapture = hidden;
    constexpr double fadeOut = 0.12, fadeIn = 0.16;
    for (const auto& [id, host] : m_hosts) {
        PilePanel& panel = host->panel();
        panel.setIgnoresMouseEvents(hidden);
        if (!panel.isOrderedFront())
            continue;
        if (reduceMotion())
            panel.setAlpha(hidden ? 0 : 1);
        else
            panel.animateAlpha(hidden ? 0 : 1, hidden ? fadeOut : fadeIn);
    }
    if (hidden) {
        // The deadlines stay: the countdowns go on where they were once the capture is over.
        for (const auto& [id, host] : m_hosts)
            cancelAllTimers(*host);
        m_hoveredCardID.reset();
        if (m_env.disarmPeek)
            m_env.disarmPeek();
        return;
    }
    const auto p = m_env.pointer ? m_env.pointer() : std::nullopt;
    const auto hit = p ? cardHit(*p) : std::nullopt;
    for (const auto& [id, host] : m_hosts) {
        host->hovering = false;
        if (p) {
            for (const Platform::Rect& r : solidRegion(*host))
                host->hovering = host->hovering || r.contains(*p);
        }
        for (const auto& card : std::vector(host->pile().cards()))
            resumeTimer(*card, *host);
        const bool here = hit && hit->first == host;
        host->pile().setHoveredCardID(here ? std::optional(hit->second) : std::nullopt);
        if (here) {
            m_hoveredCardID = hit->second;
            if (m_env.armPeek)
                m_env.armPeek();
        }
    }
    refreshPointerRouting();
}
