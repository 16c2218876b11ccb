#pragma once

#include <functional>
#include <map>

namespace Platform {

// The observers of one platform service, by the ids handed out for them. Telling them copes
// with an observer that removes itself, or others, while it runs. Main thread only.
class ObserverList {
public:
    // A non-zero id.
    int add(std::function<void()> handler)
    {
        const int id = m_nextId++;
        m_handlers[id] = std::move(handler);
        return id;
    }
    // True when the id was there.
    bool remove(int id) { return m_handlers.erase(id) > 0; }
    bool empty() const { return m_handlers.empty(); }
    int size() const { return int(m_handlers.size()); }

    void notify() const
    {
        const auto handlers = m_handlers;
        for (const auto& [id, handler] : handlers) {
            if (handler && m_handlers.contains(id))
                handler();
        }
    }

private:
    std::map<int, std::function<void()>> m_handlers;
    int m_nextId = 1;
};

} // namespace Platform
