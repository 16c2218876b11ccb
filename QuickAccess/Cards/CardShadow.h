#pragma once

#include "DesignSystem/ShadowStyle.h"

#include <QRectF>

class QPainter;

// The soft shadows under cards, pills and badges: each a blurred image of its shape, made once
// per size, style and pixel ratio and then only drawn, so no frame pays for a blur.
class CardShadow {
public:
    CardShadow() = delete;

    // The shadow `style` casts from a rounded rectangle (a circle or capsule when the radius is
    // half its side), drawn under where the shape will be painted.
    static void draw(QPainter& painter, const QRectF& shape, double cornerRadius, const Theme::ShadowStyle& style);

    // How far beyond its shape a shadow reaches.
    static double reach(const Theme::ShadowStyle& style);

    // A black shadow of that opacity, blur radius and offset (y down).
    static Theme::ShadowStyle black(double opacity, double radius, double x, double y);
};
