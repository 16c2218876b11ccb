#pragma once

#include "OCR/LineInk.h"
#include "OCR/ReadLine.h"

#include <optional>
#include <vector>

namespace OCR {

// Straight quotes stand upright; typographic ones lean forward, comma-like. The recogniser
// mixes the two up, and "'kim'" pasted into a shell as "‘kim’" no longer works. A quote read
// anywhere on a line is checked against its ink: upright marks become straight quotes, marks
// that lean become the typographic quote their place calls for (opening at the start of a word,
// closing elsewhere). A mark that leans too little to tell stays as read.
class QuoteShapes {
public:
    // How far the mark read in `box` leans forward: the shift of its upper half's ink past its
    // lower half's, per unit of height between them. About 0 for an upright mark; none when no
    // mark stands apart there.
    static std::optional<double> lean(const LineInk& ink, const QRect& box, const ReadLine& line);

    // The pieces of ink that make the mark read in `box`, in a stable order.
    static std::vector<std::vector<QPoint>> markPieces(const LineInk& ink, const QRect& box, const ReadLine& line);

    // The recogniser reads one mark as two quotes ("you’’d", "Save'’"): where two single quotes
    // side by side have one mark between them, the one that is not its own goes. Two marks of
    // their own (an empty string, '') both stay.
    static void dropDoubledMarks(ReadLine& line, const LineInk& ink);

    // `monospaced`: the line's characters sit on one grid.
    static void apply(ReadLine& line, const LineInk& ink, bool monospaced);
};

} // namespace OCR
