#pragma once

#include <functional>

namespace Platform {

// Switches of the active virtual desktop (workspace). Observers run on the main thread after
// the switch; a desktop without workspaces simply never reports one. Main thread only.
class ActiveDesktop {
public:
    virtual ~ActiveDesktop() = default;

    // Returns a non-zero id for removeObserver.
    virtual int addObserver(std::function<void()> handler) = 0;
    // Unknown ids are ignored.
    virtual void removeObserver(int id) = 0;
};

} // namespace Platform
