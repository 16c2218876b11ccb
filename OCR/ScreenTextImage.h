#pragma once

#include <QImage>

namespace OCR {

// A screenshot made ready for the recogniser: grey, dark text on a light background, and
// enlarged so that small screen text reaches the line height the recogniser reads best.
struct ScreenTextImage {
    QImage grey;        // Format_Grayscale8
    double scale = 1;   // grey size / source size
    bool inverted = false;

    static ScreenTextImage prepare(const QImage& source);

    // Median ink height of the text lines of a grey image in pixels; 0 when there is no ink.
    static double estimatedLineHeight(const QImage& grey, int background);
};

} // namespace OCR
