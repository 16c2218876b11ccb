#pragma once

#include "Platform/GlobalPointer.h"
#include "Platform/ObserverList.h"

namespace Platform::Fake {

// A pointer a test moves by hand; every move is told at once.
class FakeGlobalPointer : public GlobalPointer {
public:
    std::optional<QPointF> location() override { return m_location; }
    int addObserver(std::function<void()> moved) override { return m_observers.add(std::move(moved)); }
    void removeObserver(int id) override { m_observers.remove(id); }

    // Moves the pointer (root coordinates) and tells every observer synchronously.
    void moveTo(const std::optional<QPointF>& location);
    int observerCount() const { return m_observers.size(); }

private:
    std::optional<QPointF> m_location;
    ObserverList m_observers;
};

} // namespace Platform::Fake
