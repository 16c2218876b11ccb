#pragma once

#include "Platform/ActiveDesktop.h"
#include "Platform/ObserverList.h"

namespace Platform::Fake {

// Desktop switches at a test's word.
class FakeActiveDesktop : public ActiveDesktop {
public:
    int addObserver(std::function<void()> handler) override { return m_observers.add(std::move(handler)); }
    void removeObserver(int id) override { m_observers.remove(id); }

    // Runs every observer synchronously, as the switch notice would.
    void switchDesktop();
    int observerCount() const { return m_observers.size(); }

private:
    ObserverList m_observers;
};

} // namespace Platform::Fake
