#pragma once

#include "OCR/Corrections/ReadLine.h"

#include <QImage>

#include <vector>

namespace OCR {

// One-stroke characters (1, l, I, i) differ by a serif, a foot or a dot of a pixel or two, and
// the recogniser confuses them where its context misleads it ("wc -l" as "wc -1", "127" as
// "l27"); so do a capital O and a zero, which a proportional typeface draws in widths of their
// own ("0x7ff6" as "Ox7ff6"). Every other one of them on the page it reads right, and one
// typeface draws each alike wherever it stands: a symbol whose ink matches the page's other
// readings of a look-alike far better than its own is read as that one.
class LookAlikes {
public:
    // How much closer to the other character's readings a symbol's ink must be than to its own's.
    static constexpr double kCloser = 0.5;

    // The ink of `box` on a grid set by the line's em, centred on the box: comparable between
    // symbols of one text size. Of unit length; empty where there is no ink.
    static std::vector<float> shape(const QImage& grey, const ReadLine& line, const QRect& box);

    // `grey`: the image the lines were read from, dark text on a light background.
    static void apply(std::vector<ReadLine>& lines, const QImage& grey);
};

} // namespace OCR
