#pragma once

#include "OCR/Corrections/LineInk.h"
#include "OCR/Corrections/ReadLine.h"

#include <optional>
#include <vector>

namespace OCR {

// A colon is two small dots stacked, the upper near the x-height, the lower on the baseline,
// with nothing else in their column; no letter looks like that. A semicolon is the same with a
// comma below, taller than its dot. At small sizes the recogniser drops a colon beside a slash
// or another colon ("http//", "std:unique_ptr"). Every such pair of marks that nothing of the
// kind was read for is put back.
class ColonMarks {
public:
    struct Colon {
        QRect upper;
        QRect lower;
        bool semicolon = false;
        QRect box() const { return upper.united(lower); }
    };

    static std::vector<Colon> colons(const ReadLine& line, const LineInk& ink);

    // `pitch`: the cell width of a monospaced line, when it is one.
    static void apply(ReadLine& line, const LineInk& ink, std::optional<double> pitch);
};

} // namespace OCR
