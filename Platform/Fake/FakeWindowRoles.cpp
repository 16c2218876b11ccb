/*
 * Records window requests by pointer and passes compositor changes to watchers. The window
 * pointers serve only as keys, and entries are not removed when a window goes.
 */
#include "Platform/Fake/FakeWindowRoles.h"

namespace Platform::Fake {

void FakeWindowRoles::makeFloatingNotice(QWindow& window)
{
    m_notices.insert(&window, true);
}

void FakeWindowRoles::setInputRegion(QWindow& window, const std::optional<QRegion>& region)
{
    m_regions.insert(&window, region);
}

void FakeWindowRoles::watchCompositor(QObject& context, std::function<void(bool present)> changed)
{
    m_watchers.emplace_back(&context, std::move(changed));
}

void FakeWindowRoles::setCompositorPresent(bool present)
{
    if (present == m_compositor)
        return;
    // Set before the calls, so a watcher that asks compositorPresent() gets the new state.
    m_compositor = present;
    std::erase_if(m_watchers, [](const auto& w) { return !w.first; });
    const auto watchers = m_watchers; // a watcher may add another
    for (const auto& [context, changed] : watchers) {
        // Checked again because an earlier watcher in this round may have destroyed the context.
        if (context)
            changed(present);
    }
}

std::optional<QRegion> FakeWindowRoles::inputRegion(const QWindow* window) const
{
    return m_regions.value(window);
}

} // namespace Platform::Fake
