/*
 * Answers shortcut queries from maps and logs each change before deciding its outcome, so failed
 * and ignored changes are logged too.
 */
#include "Platform/Fake/FakeSystemScreenshotKeys.h"

namespace Platform::Fake {

int FakeSystemScreenshotKeys::setEnabled(std::int32_t id, bool enabled)
{
    m_changes.emplace_back(id, enabled);
    if (m_failing.contains(id))
        return -1;
    // An ignored change still returns 0, so only a later isEnabled() reveals it.
    if (!m_ignored.contains(id))
        m_enabled[id] = enabled;
    return 0;
}

bool FakeSystemScreenshotKeys::isEnabled(std::int32_t id)
{
    ++m_queries;
    const auto it = m_enabled.find(id);
    return it != m_enabled.end() && it->second;
}

std::vector<std::int64_t> FakeSystemScreenshotKeys::chords(std::int32_t id)
{
    ++m_queries;
    const auto it = m_bindings.find(id);
    return it == m_bindings.end() ? std::vector<std::int64_t>{} : it->second;
}

} // namespace Platform::Fake
