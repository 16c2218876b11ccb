#pragma once

#include "OCR/ScreenTextImage.h"

#include <QRect>

#include <vector>

namespace OCR {

// A stretch of the rows of a prepared image, cut only where no ink crosses any column, so that
// its lines read as they do in the whole image: the bands of one image are read side by side.
struct TextBand {
    ScreenTextImage image;  // the rows, framed by background
    int shift = 0;          // added to a row of `image` gives the row of the prepared image

    // At most `most` bands holding about the same number of ink rows, each at least
    // `fewestInkRows`; one band, the whole image, when there is nowhere to cut.
    static std::vector<TextBand> cut(const ScreenTextImage& prepared, int most, int fewestInkRows);

    QRect toPrepared(const QRect& box) const { return box.isEmpty() ? box : box.translated(0, shift); }
};

} // namespace OCR
