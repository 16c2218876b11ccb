#pragma once

#include <functional>
#include <map>

namespace Platform {

// The observers of one platform service, by the ids handed out for them. Telling them copes
// with an observer that removes itself, or others, while it runs. Main thread only.
class ObserverList {
public:
    // Runs with true when the first observer comes and with false when the last one goes: a
    // service listens for what it tells only while someone observes.
    std::function<void(bool on)> onListening;

    // A non-zero id.
    int add(std::function<void()> handler)
    {
        const bool first = m_handlers.empty();
        const int id = m_nextId++;
        m_handlers[id] = std::move(handler);
        if (first && onListening)
            onListening(true);
        return id;
    }
    // True when the id was there.
    bool remove(int id)
    {
        if (m_handlers.erase(id) == 0)
            return false;
        if (m_handlers.empty() && onListening)
            onListening(false);
        return true;
    }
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
