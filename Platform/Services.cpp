/*
 * Holds the process-wide service registry, built at the first services() call.
 */
#include "Platform/Services.h"

namespace Platform {

void Services::clear()
{
    std::unique_lock lock(m_mutex);
    m_services.clear();
}

Services& services()
{
    static Services instance;
    return instance;
}

} // namespace Platform
