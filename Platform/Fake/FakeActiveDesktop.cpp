#include "Platform/Fake/FakeActiveDesktop.h"

namespace Platform::Fake {

int FakeActiveDesktop::addObserver(std::function<void()> handler)
{
    const int id = m_nextId++;
    m_observers[id] = std::move(handler);
    return id;
}

void FakeActiveDesktop::removeObserver(int id) { m_observers.erase(id); }

void FakeActiveDesktop::switchDesktop()
{
    // A copy: an observer may remove itself.
    const auto observers = m_observers;
    for (const auto& [id, handler] : observers) {
        if (handler && m_observers.contains(id))
            handler();
    }
}

} // namespace Platform::Fake
