/*
 * Simulates a desktop switch by notifying the registered observers directly.
 */
#include "Platform/Fake/FakeActiveDesktop.h"

namespace Platform::Fake {

void FakeActiveDesktop::switchDesktop() { m_observers.notify(); }

} // namespace Platform::Fake
