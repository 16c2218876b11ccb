#pragma once

#include "Platform/ActiveDesktop.h"

#include <map>

namespace Platform::Fake {

// Desktop switches at a test's word.
class FakeActiveDesktop : public ActiveDesktop {
public:
    int addObserver(std::function<void()> handler) override;
    void removeObserver(int id) override;

    // Runs every observer synchronously, as the switch notice would.
    void switchDesktop();
    int observerCount() const { return int(m_observers.size()); }

private:
    std::map<int, std::function<void()>> m_observers;
    int m_nextId = 1;
};

} // namespace Platform::Fake
