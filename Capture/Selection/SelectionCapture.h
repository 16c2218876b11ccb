#pragma once

#include "Platform/Rect.h"
#include "Platform/WindowServer.h"

#include <QImage>
#include <QList>

#include <functional>
#include <optional>

class QObject;

// The pixels of every area capture: displays frozen when a selection starts, and an area in
// global points turned into one image, cropped from one display or stitched from several.
class SelectionCapture {
public:
    // One display as it was when the selection started.
    struct FrozenScreen {
        Platform::DisplayId displayID = 0;
        QImage image;         // the whole display, pixels from its top left
        Platform::Rect frame; // global points at freeze time
        double scale = 1;     // image pixels per point
    };

    struct Grab {
        QImage image;                 // the area's pixels, top row first
        Platform::DisplayInfo screen; // the display holding the area, or its largest part
        double scale = 1;             // pixels per point of `image`
    };

    // Takes an image of each display off the main thread, with our own windows hidden from the
    // call until the images are handed back, and then runs `then` on the main thread with one
    // entry per display whose image could be made, in the order given. `then` is dropped when
    // `context` is gone by then; the hiding ends either way. Main thread; returns at once.
    static void freeze(const QList<Platform::DisplayInfo>& screens, QObject* context,
                       std::function<void(QList<FrozenScreen>)> then);

    // Once per process and only with capture access: a tiny grab of the main display in the
    // background, so the first real grab does not pay the start-up cost. Main thread.
    static void prewarm();

    // The pixels of `globalRect` (global points, already snapped): from the frozen image of
    // each touched display whose frame is unchanged, else from a fresh image taken with our own
    // windows hidden. A display without pixels leaves its part of a stitched image clear.
    // Nothing when no pixels could be had. Blocks while it grabs.
    static std::optional<Grab> grab(const Platform::Rect& globalRect, const QList<Platform::DisplayInfo>& screens,
                                    const QList<FrozenScreen>& frozen);
    // The same pixels from the frozen images alone, while the overlay is still up: nothing when
    // a touched display has no still that matches it.
    static std::optional<Grab> grabFromStills(const Platform::Rect& globalRect, const QList<Platform::DisplayInfo>& screens,
                                              const QList<FrozenScreen>& frozen);

private:
    static std::optional<Grab> grab(const Platform::Rect& globalRect, const QList<Platform::DisplayInfo>& screens,
                                    const QList<FrozenScreen>& frozen, bool freshAllowed);
};
