#pragma once

#include <QColor>

#include <functional>

class QPainter;
class QPainterPath;

// The platform's ultra-thin material, as the small capsules of a card draw it. Over the card's
// own face it is the face seen blurred (the card view supplies that fill); over the desktop,
// with a compositor, a translucent dark glass; without one nothing can show through, so it is
// an opaque fill of the colour that glass has over an average desktop.
class CardMaterial {
public:
    CardMaterial() = delete;

    // Fills a shape with the material behind it.
    using Fill = std::function<void(QPainter&, const QPainterPath&)>;

    static QColor overDesktop(bool compositor) { return compositor ? QColor(38, 38, 42, 150) : QColor(46, 46, 50); }
};
