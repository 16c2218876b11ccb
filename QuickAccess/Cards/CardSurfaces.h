#pragma once

#include "DesignSystem/ShadowStyle.h"
#include "QuickAccess/Cards/CardMaterial.h"

#include <QRectF>

class QPainter;

// The two looks the small things over a card share: a dark glass capsule (the "Copied" pop,
// the "Editing" chip) and a white control (the corner discs, the pills, the countdown chip).
class CardSurfaces {
public:
    CardSurfaces() = delete;

    // Material, then black at `shade` over it, a white edge of `edge` opacity inside it, and
    // the shadow under it all.
    static void darkCapsule(QPainter& painter, const QRectF& rect, const Theme::ShadowStyle& shadow,
                            const CardMaterial::Fill& material, double shade, double edge);

    // White at 95 % (100 % with `hover` 1), a hairline black edge at 6 % inside it and the
    // shadow under it; `radius` half the height makes a capsule, half the side a disc.
    static void whiteControl(QPainter& painter, const QRectF& rect, double radius, double hover,
                             const Theme::ShadowStyle& shadow);
};
