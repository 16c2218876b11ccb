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

    // At most `most` bands, and no more than one for each `fewestInkRows` of ink rows, holding
    // about the same length of text: what a band costs its reader. One band, the whole image,
    // when there is nowhere to cut.
    static std::vector<TextBand> cut(const ScreenTextImage& prepared, int most, int fewestInkRows);

    QRect toPrepared(const QRect& box) const { return box.isEmpty() ? box : box.translated(0, shift); }
};

} // namespace OCR
