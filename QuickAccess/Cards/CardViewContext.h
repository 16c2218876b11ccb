#pragma once

#include "Models/PreviewPosition.h"

#include "Editor/Window/FloatingTooltip.h"

#include <QDateTime>
#include <QPointer>

#include <QStringList>

#include <functional>

class CaptureCard;
class QDrag;

// What every card view of a pile reads from its surroundings, afresh at each use: the clock
// its countdown rings and animations run on, the reduce-motion wish, the corner, and whether
// anything behind the panel can show through.
struct CardViewContext {
    std::function<QDateTime()> now;
    std::function<bool()> reduceMotion;
    std::function<PreviewPosition()> position;
    bool compositor = true;
    // A click on a card's QR pill: copies the payloads, confirms and closes the card.
    std::function<void(const CaptureCard&, const QStringList&)> performQR;
    // The tooltips of the cards' controls; none: no tooltips.
    QPointer<FloatingTooltip> tooltips;
    // Runs a card's drag-out to its end; none: Qt's own, copy only.
    std::function<Qt::DropAction(QDrag&)> runDrag;

    // The clock in seconds, for the views' animations.
    double seconds() const;
    bool reducesMotion() const { return reduceMotion && reduceMotion(); }
    PreviewPosition corner() const { return position ? position() : PreviewPosition::bottomRight; }

    static double seconds(const QDateTime& time) { return double(time.toMSecsSinceEpoch()) / 1000.0; }
};
