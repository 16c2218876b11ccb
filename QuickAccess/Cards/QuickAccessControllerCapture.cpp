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
