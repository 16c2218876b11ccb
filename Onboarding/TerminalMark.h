#pragma once

#include <QRectF>

class QPainter;

// The mark of the sample terminal application in the drawn app list: a dark rounded screen with
// a light chevron prompt and a grey cursor bar. It draws a square of the shorter side, centred
// in the rectangle it is given.
class TerminalMark {
public:
    TerminalMark() = delete;

    // The mark's measures for a square of `side`; the small ones have floors so that the prompt
    // and the edges still show at list size.
    struct Metrics {
        double cornerRadius;
        double glowWidth; // the soft inner edge
        double glowBlur;
        double edgeWidth; // the sharp inner edge
        QRectF chevron;   // from the square's top-left corner
        double chevronFace;
        QRectF cursor; // from the square's top-left corner
        double cursorRadius;
    };
    static Metrics metrics(double side);

    static void draw(QPainter& painter, const QRectF& frame);
};
