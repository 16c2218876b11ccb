#pragma once

#include "DesignSystem/DesktopMaterial.h"

#include <QColor>

#include <functional>

class QPainter;
class QPainterPath;

// The platform's ultra-thin material, as the small capsules of a card draw it. Over the card's
// own face it is the face seen blurred (the card view supplies that fill); over the desktop it
// is the desktop's glass, which nothing blurs behind it (DesktopMaterial).
class CardMaterial {
public:
    CardMaterial() = delete;

    // Fills a shape with the material behind it.
    using Fill = std::function<void(QPainter&, const QPainterPath&)>;

    static QColor overDesktop(bool compositor) { return DesktopMaterial::fill(compositor); }
};
