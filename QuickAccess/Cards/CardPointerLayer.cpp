/*
 * Sorts a press on a card by position, using only the size and state passed in. passesThrough()
 * tells whether a corner control takes it, click() what its release runs, and startsDrag() when
 * movement makes it a drag.
 */
#include "QuickAccess/Cards/CardPointerLayer.h"

#include <algorithm>
#include <cmath>

bool CardPointerLayer::passesThrough(QPointF p, QSizeF size, const State& state)
{
    const double w = size.width(), h = size.height();
    if (p.x() < 0 || p.y() < 0 || p.x() > w || p.y() > h)
        return true;
    // Tested before the hover check below, since a frozen card keeps this square without the
    // pointer over it.
    const bool countdownLive = state.frozen || (state.hovering && state.canFreeze && state.canFreeze());
    if (countdownLive && p.x() >= w - countdownZone && p.y() >= h - countdownZone)
        return true;
    if (!state.hovering)
        return false;
    const bool left = p.x() <= cornerZone, right = p.x() >= w - cornerZone;
    const bool top = p.y() <= cornerZone, bottom = p.y() >= h - cornerZone;
    // The bottom right is missing here: unless the countdown square is live, a press there belongs
    // to the face.
    return (top && (left || right)) || (bottom && left);
}

CardPointerLayer::Click CardPointerLayer::click(QPointF p, QSizeF size, const State& state)
{
    if (!state.hovering)
        return Click::edit;
    const double s = state.chromeScale;
    const double midX = size.width() / 2, midY = size.height() / 2;
    // The band goes first because it can overlap the pills: on a card 100 high at scale 1 it
    // starts at 64, while they reach 86.
    if (state.hasQR && p.y() >= size.height() - qrTop * s && std::abs(p.x() - midX) <= qrHalfWidth * s)
        return Click::qr;
    if (std::abs(p.x() - midX) <= pillHalfWidth * s && std::abs(p.y() - midY) <= pillHalfHeight * s) {
        if (p.y() <= midY) {
            if (state.hasCopy)
                return Click::copy;
        } else if (state.hasSave) {
            return Click::save;
        }
    }
    return Click::edit;
}

bool CardPointerLayer::startsDrag(QPointF press, QPointF now)
{
    return std::hypot(now.x() - press.x(), now.y() - press.y()) >= dragThreshold;
}

QRectF CardPointerLayer::previewFrame(QSizeF image, QSizeF bounds)
{
    if (!(image.width() > 0) || !(image.height() > 0))
        return {QPointF(0, 0), bounds};
    // The 1.0 stops small images from growing. An image of 400 by 200 in bounds of 200 by 150 gets
    // 0.5 and sits at (0, 25).
    const double k = std::min({1.0, bounds.width() / image.width(), bounds.height() / image.height()});
    const QSizeF shown = image * k;
    return {QPointF((bounds.width() - shown.width()) / 2, (bounds.height() - shown.height()) / 2), shown};
}
