#pragma once

#include <functional>

namespace Platform::Linux {

// Qt's xcb platform ends the process with exit(1) when its connection to the X server breaks
// (the server died, the display went away), from inside event processing on the main thread:
// the exit handlers and static destructors then run while other threads still work, and
// aboutToQuit never comes. Qt says so in a warning just before. While a watch lives it hears
// that warning and, there on the main thread with everything still in place, runs `quit` (the
// orderly end of a quit without the event loop), then ends the process with exit code 1
// without the exit handlers. One watch at a time.
class DisplayLossWatch {
public:
    explicit DisplayLossWatch(std::function<void()> quit);
    ~DisplayLossWatch();
    DisplayLossWatch(const DisplayLossWatch&) = delete;
    DisplayLossWatch& operator=(const DisplayLossWatch&) = delete;
};

} // namespace Platform::Linux
