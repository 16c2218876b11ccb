#pragma once

#include "QuickAccess/Cards/CardMaterial.h"

#include <QPointF>
#include <QRectF>

class QPainter;

// "Editing" with a pencil, in a small dark capsule at a card's top-left corner while its
// capture is open in the editor. The text keeps its natural width: a longer word widens the
// chip rather than being cut.
class EditingChip {
public:
    EditingChip() = delete;

    // The chip's frame with its top-left corner at `topLeft`.
    static QRectF frame(QPointF topLeft);
    static void paint(QPainter& painter, QPointF topLeft, double opacity, const CardMaterial::Fill& material);

    static constexpr double inset = 4;
};
