#pragma once

#include "Platform/WindowServer.h"

#include <QImage>
#include <QList>
#include <QRectF>
#include <QSizeF>

// Who offers items to the Space-bar peek: the preview cards and the history strip.
class SpacePeekSource {
public:
    virtual ~SpacePeekSource() = default;
    // Space was pressed while this source is armed and no peek shows: show what lies under the
    // pointer, if anything.
    virtual void spacePeekShow() = 0;
    // The peek this source presented has closed (the peek's own state is already cleared).
    virtual void spacePeekDismissed() = 0;
};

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
    virtual void dismiss() = 0;
    // Dismisses only a peek this source presented.
    virtual void dismiss(SpacePeekSource& ifPresentedBy) = 0;
    // Lets go of the source without calling it again: disarmed, and a peek it presented closed.
    virtual void forget(SpacePeekSource& source) = 0;
};
