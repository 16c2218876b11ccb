#pragma once

#include "Platform/WindowServer.h"

#include <QImage>
#include <QList>
#include <QRectF>
#include <QSizeF>

class QWindow;
class SpacePeekSource;

// What one peek shows. Rectangles are in the peek's own points: from the top left of the
// display's frame, y down.
struct SpacePeekContent {
    QImage image;
    QSizeF naturalSize;     // the image in points
    QRectF avoidRect;       // the source's own panel: the image keeps clear of it
    QList<QRectF> litRects; // left undimmed; none: the avoid rectangle is
    QRectF safeRect;        // the display's visible frame
};

// What a source asks of the one Space-bar peek. A source must call forget() before it goes.
class SpacePeekPresenter {
public:
    // A peek that Space opened over a source's items closes once the pointer is farther than
    // this (points) from every one of them; it is enough to cross the gaps between them.
    static constexpr double leaveTolerance = 12;

    virtual ~SpacePeekPresenter() = default;
    // The source becomes the armed one (replacing any other); Space is registered unless
    // captures run.
    virtual void arm(SpacePeekSource& source) = 0;
    // Only when it is the armed one; Space stays while a peek shows.
    virtual void disarm(SpacePeekSource& source) = 0;
    // Opens a peek over the display, closing any open one first.
    virtual void show(const SpacePeekContent& content, const Platform::DisplayInfo& display, SpacePeekSource& source,
                      bool spaceDriven) = 0;
    // Replaces what the open peek shows; nothing when none is open.
    virtual void swap(const SpacePeekContent& content) = 0;
    virtual bool isShowing() const = 0;
    // Whether Space is held down now: pressed while it was registered, and not yet released.
    virtual bool isSpaceDown() const = 0;
    virtual void dismiss() = 0;
    // Dismisses only a peek this source presented.
    virtual void dismiss(SpacePeekSource& ifPresentedBy) = 0;
    // Lets go of the source without calling it again: disarmed, and a peek it presented closed.
    virtual void forget(SpacePeekSource& source) = 0;
    // The source of the open peek; none when no peek is open.
    virtual const SpacePeekSource* presentingSource() const = 0;
    // Whether the window is the open peek's own (focus moving to it is no leaving).
    virtual bool isPeekWindow(const QWindow* window) const = 0;
};
