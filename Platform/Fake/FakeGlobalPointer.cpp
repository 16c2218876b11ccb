/*
 * Stores the new location before notifying, so observers read the current one.
 */
#include "Platform/Fake/FakeGlobalPointer.h"

namespace Platform::Fake {

void FakeGlobalPointer::moveTo(const std::optional<QPointF>& location)
{
    m_location = location;
    m_observers.notify();
}

} // namespace Platform::Fake
