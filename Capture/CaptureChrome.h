#pragma once

#include "Platform/WindowServer.h"

#include <QSet>

#include <utility>

class QWidget;

// Keeps our own floating windows out of the pixels we grab. X11 cannot leave a window out of
// a grab, so every grab runs between a begin step that conceals the registered, visible
// windows (unmapped, or fully transparent under a compositor), syncs and waits a frame, and an
// end step that puts them back as they were. The steps nest: only the last end restores.
// Main thread only.
class CaptureChrome {
public:
    // Adding twice is harmless; a window that goes away drops out by itself.
    static void registerWindow(QWidget* window);

    // The native ids of every registered window that still exists, visible or not.
    static QSet<Platform::WindowId> windowNumbers();

    template <class Body>
    static decltype(auto) excludedFromCapture(Body&& body)
    {
        beginHidden();
        const EndStep end;
        return std::forward<Body>(body)();
    }

    // true runs the begin step, false the end step: for grabs that end in a later callback.
    static void setHiddenFromCaptures(bool hidden);

    static int depth();

private:
    struct EndStep {
        EndStep() = default;
        EndStep(const EndStep&) = delete;
        EndStep& operator=(const EndStep&) = delete;
        ~EndStep() { endHidden(); }
    };
    static void beginHidden();
    static void endHidden();
};
