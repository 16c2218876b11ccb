#pragma once

#include <QPointF>

#include <functional>
#include <optional>

namespace Platform {

// The pointer anywhere on the desktop, whichever window it is over: where it is, and word
// when it has moved. Main thread only.
class GlobalPointer {
public:
    virtual ~GlobalPointer() = default;

    // Root coordinates (top left, y down, Qt's logical pixels); none when it cannot be read.
    virtual std::optional<QPointF> location() = 0;

    // `moved` runs on the main thread soon after the pointer moved, at most about 60 times a
    // second. Returns a non-zero id for removeObserver.
    virtual int addObserver(std::function<void()> moved) = 0;
    // Unknown ids are ignored.
    virtual void removeObserver(int id) = 0;

    static constexpr int mostPerSecond = 60;
};

} // namespace Platform
