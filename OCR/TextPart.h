#pragma once

#include <QImage>
#include <QRect>

#include <vector>

namespace OCR {

// The parts of a screenshot that hold its text, each read on its own. A part is cut at a run of
// rows or columns of one level throughout, which no text crosses: a frame of another level than
// the part's own background (a dark desktop around a light window) is cut off, and a part of
// more than `mostPixels` is cut in two at its widest such run, again and again, each side
// keeping its text and a small margin; parts of one level throughout (no text) are left out. A screenshot with nothing to cut off is one part, the
// whole of it.
struct TextPart {
    // `grey`: the screenshot in Format_Grayscale8.
    static std::vector<QRect> find(const QImage& grey, qint64 mostPixels);
};

} // namespace OCR
