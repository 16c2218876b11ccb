#pragma once

#include "OCR/Corrections/ReadLine.h"

#include <vector>

namespace OCR {

// The recogniser's slips change with the size it reads text at, while it stays sure of most of
// what it reads right. Read twice at two sizes, each stretch of a line the two readings part into
// the same way (cut at the same gaps) is taken from the reading surer of it.
class CrossReading {
public:
    // The least confidence by which the other reading must be surer of a stretch to replace it.
    static constexpr float kMargin = 0.05f;

    // Whether a second reading could change any of `lines`: one of their placed lines holds a
    // word read less sure than the margin short of certain. When none does, the second reading
    // is not needed.
    static bool mayChange(const std::vector<ReadLine>& lines);

    // `other`: the second reading, its boxes already in the pixels of `lines`. Only words change;
    // the lines and their boxes stay.
    static void apply(std::vector<ReadLine>& lines, const std::vector<ReadLine>& other);
};

} // namespace OCR
