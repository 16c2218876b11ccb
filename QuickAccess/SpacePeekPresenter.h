#pragma once

#include "Models/CaptureResult.h"

#include <QImage>
#include <QList>
#include <QRectF>
#include <QSizeF>

class QWindow;
class SpacePeekSource;

// What a peek source asks of the one Space-bar peek: arming Space while one of its items is
// hovered, and showing an image enlarged over a display. Main thread.
class SpacePeekPresenter {
public:
    virtual ~SpacePeekPresenter() = default;

    // Makes the source the armed one: Space is registered (unless captures hold the peek).
    virtual void arm(SpacePeekSource& source) = 0;
    // Only for the armed source: forgets it, and lets Space go unless a peek shows.
    virtual void disarm(SpacePeekSource& source) = 0;

    struct Content {
        QImage image;
        QSizeF naturalSize; // points
        // In the display's own coordinates (top left, y down): the image keeps clear of the
        // first and stays inside the second; the lit rectangles are left undimmed.
        QRectF avoidRect;
        QList<QRectF> litRects;
        QRectF safeRect;
    };
    // Closes an open peek first, then shows the content on the display for the source.
    virtual void show(const Content& content, DisplayId display, SpacePeekSource& source, bool spaceDriven) = 0;
    // Replaces what the open peek shows; nothing when none is open.
    virtual void swap(const Content& content) = 0;
    // Closes the open peek, then tells its source; nothing when none is open.
    virtual void dismiss() = 0;
    virtual bool isShowing() const = 0;
    // The source of the open peek; none when no peek is open.
    virtual const SpacePeekSource* presentingSource() const = 0;
    virtual bool isPeekWindow(const QWindow* window) const = 0;
};
