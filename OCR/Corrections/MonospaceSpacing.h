#pragma once

#include "OCR/Corrections/LineInk.h"
#include "OCR/Corrections/ReadLine.h"

#include <optional>

namespace OCR {

// In monospaced text every character fills one cell of a grid, so the blanks between two
// characters are the empty cells between them. The recogniser's own word breaks drift with the
// room narrow glyphs (":", ".", "_") leave in their cells: "std: :map", "log. txt". On a line
// whose characters all sit on one grid the breaks are redrawn from it.
class MonospaceSpacing {
public:
    struct Grid {
        double pitch = 0;   // cell width, pixels
        double origin = 0;  // centre of cell 0
    };

    // The grid every symbol centre of the line sits on; none for proportional text, or a line
    // too short to tell.
    static std::optional<Grid> grid(const ReadLine& line);

    static void apply(ReadLine& line, const LineInk& ink);
};

} // namespace OCR
