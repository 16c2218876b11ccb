#pragma once

#include <QCursor>
#include <QImage>

// The selection overlay's own pointers, drawn at run time at the device pixel ratio they are
// shown at: a fine crosshair with a small ring for dragging an area, and a camera for picking
// a window. Each is made on first use per ratio and kept. Main thread.
class SelectionCursor {
public:
    // Hot spot (15.5, 15.5) from the top left: the centre of the ring.
    static QCursor crosshair(double devicePixelRatio = 1);
    // Hot spot (16, 16).
    static QCursor camera(double devicePixelRatio = 1);

    // The 32 × 32 point pictures, at `devicePixelRatio` pixels per point.
    static QImage image(double devicePixelRatio = 1);
    static QImage cameraImage(double devicePixelRatio = 1);
};
