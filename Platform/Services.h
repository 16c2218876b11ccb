#pragma once

#include <QtGlobal>

#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <typeindex>

namespace Platform {

// The one registry of platform services. Each service is an abstract class (or a concrete
// class with its own fake) with a real Linux back end; start-up installs the real ones, the
// shared test main installs fakes. Lookups are safe from any thread.
class Services {
public:
    template <class T>
    void install(std::shared_ptr<T> service)
    {
        std::unique_lock lock(m_mutex);
        m_services[std::type_index(typeid(T))] = std::static_pointer_cast<void>(std::move(service));
    }

    template <class T>
    void uninstall()
    {
        std::unique_lock lock(m_mutex);
        m_services.erase(std::type_index(typeid(T)));
    }

    // The installed service, or null.
    template <class T>
    std::shared_ptr<T> find() const
    {
        std::shared_lock lock(m_mutex);
        const auto it = m_services.find(std::type_index(typeid(T)));
        return it == m_services.end() ? nullptr : std::static_pointer_cast<T>(it->second);
    }

    // The installed service; a missing one is a start-up fault, so it stops the process.
    template <class T>
    T& get() const
    {
        T* service = find<T>().get();
        if (!service)
            qFatal("Morvex: platform service %s is not installed", typeid(T).name());
        return *service;
    }

    void clear();

private:
    mutable std::shared_mutex m_mutex;
    std::map<std::type_index, std::shared_ptr<void>> m_services;
};

Services& services();

} // namespace Platform
