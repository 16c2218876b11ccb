#pragma once

#include "OCR/Corrections/LineInk.h"
#include "OCR/Corrections/ReadLine.h"

#include <QImage>

namespace OCR {

// What the recogniser gets wrong on screen text and the image itself settles: slashes, colons,
// dollar signs, the U beside a backslash, underscores, the blanks of monospaced text, and which
// kind of quote the screen shows. For level lines only.
class LineCorrections {
public:
    // The ink around the line, its baseline taken from that ink.
    static LineInk inkAround(ReadLine& line, const QImage& grey);

    static void apply(ReadLine& line, const QImage& grey);
};

} // namespace OCR
