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

std::optional<QRegion> FakeWindowRoles::inputRegion(const QWindow* window) const
{
    return m_regions.value(window);
}

} // namespace Platform::Fake
