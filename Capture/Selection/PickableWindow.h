#pragma once

#include "Platform/Rect.h"
#include "Platform/WindowServer.h"

#include <QList>
#include <QSet>

// A window the user can pick in window mode.
struct PickableWindow {
    Platform::WindowId id = 0;
    // Top-left global points: origin at the top left of the primary display, y down.
    Platform::Rect frame;

    // The windows that can be picked now, front to back, so that the first one holding a point
    // is the front-most there. Empty when the window list cannot be had. Main thread.
    static QList<PickableWindow> onScreen();

    // The filter itself: normal-layer windows on screen, more than faintly visible, not ours,
    // and more than 40 points on each side. `primaryHeight` flips the frames to top-left.
    static QList<PickableWindow> pickable(const QList<Platform::WindowInfo>& windows,
                                          const QSet<Platform::WindowId>& own, double primaryHeight);

    friend bool operator==(const PickableWindow&, const PickableWindow&) = default;
};
