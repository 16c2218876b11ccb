#pragma once

#include "OCR/Corrections/LineInk.h"
#include "OCR/Corrections/ReadLine.h"

#include <optional>

namespace OCR {

// An underscore is a thin bar just below the baseline with nothing above it. The recogniser
// drops it, reads a blank or a dash for it, or parts it from the text it joins with a blank:
// "report 2026", "report _2026". Every such bar in the image is put back as underscores, one per
// cell of monospaced text (or per underscore width in other text), inside the word it touches.
class UnderscoreMarks {
public:
    struct Bar {
        QRect box;
        int count = 1;  // underscores it stands for
    };

    // `pitch`: the cell width of a monospaced line, when it is one.
    static std::vector<Bar> bars(const ReadLine& line, const LineInk& ink, std::optional<double> pitch);

    static void apply(ReadLine& line, const LineInk& ink, std::optional<double> pitch);
};

} // namespace OCR
