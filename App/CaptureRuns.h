#pragma once

#include "Models/CaptureMode.h"

#include <functional>

class CaptureRunHost;

// The run of each capture mode: shows the overlay or takes the shot, and ends by calling
// `done` once (on the main thread), whatever happened.
class CaptureRuns {
public:
    virtual ~CaptureRuns() = default;
    virtual void run(CaptureMode mode, int generation, CaptureRunHost& host, std::function<void()> done) = 0;
    // An area session was switched to window picking: fetch the wallpaper ahead of the pick.
    virtual void prewarmWindowBackdrop(CaptureRunHost&) {}
};
