#pragma once

#include <QImage>

namespace OCR {

// A screenshot made ready for the recogniser: grey, dark text on a light background, enlarged
// so that small screen text reaches the line height the recogniser reads best, and framed by a
// margin of background so that text cut tightly by a selection is still read.
struct ScreenTextImage {
    QImage grey;        // Format_Grayscale8, the source plus `padding` on every side
    double scale = 1;   // size without the padding / source size
    int padding = 0;
    bool inverted = false;

    // How far from the background a grey level must be to count as ink.
    static constexpr int kInkContrast = 48;

    // Line height (ink, ascender to descender) the recogniser reads best.
    static constexpr double kTargetLineHeight = 24;

    static ScreenTextImage prepare(const QImage& source, double targetLineHeight = kTargetLineHeight);

    // From this image's pixels to `other`'s, both prepared from the same source.
    QRect mapTo(const QRect& box, const ScreenTextImage& other) const;

    // Median ink height of the text lines of a grey image in pixels; 0 when there is no ink.
    static double estimatedLineHeight(const QImage& grey, int background);
};

} // namespace OCR
