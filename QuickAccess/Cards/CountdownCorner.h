#pragma once

#include "QuickAccess/Cards/CardLayers.h"

#include <QRectF>
#include <QString>

class QPainter;

// The round white chip in a card's bottom-right corner: the emptying countdown ring, the full
// ring that keeps the card on screen, or a snowflake (a button on a frozen card, a plain sign
// where cards stay until dismissed). Sizes follow the chrome scale; the button's click square
// stays 46 × 46 points.
class CountdownCorner {
public:
    CountdownCorner() = delete;

    // 19 × chrome across, 10 × chrome from the card's right and bottom edges.
    static QRectF chipFrame(QSizeF card, double chrome);
    // Where a click runs the corner's button.
    static QRectF buttonSquare(QSizeF card);
    static bool isButton(CardLayers::Corner corner);
    // The tooltip of the button; empty for the parts that take no clicks.
    static QString help(CardLayers::Corner corner);

    // `ringFraction` is the running ring's filled share (the indicator only).
    static void paint(QPainter& painter, CardLayers::Corner corner, QSizeF card, double chrome, double ringFraction);

    static constexpr double buttonSide = 46;
};
