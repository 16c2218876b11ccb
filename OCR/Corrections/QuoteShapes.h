#pragma once

#include "OCR/Corrections/LineInk.h"
#include "OCR/Corrections/ReadLine.h"

#include <optional>
#include <vector>

namespace OCR {

// Straight quotes stand upright; typographic ones lean forward, comma-like. The recogniser
// mixes the two up, and "'kim'" pasted into a shell as "‘kim’" no longer works. A quote read
// anywhere on a line is checked against its ink: upright marks become straight quotes, marks
// that lean become the typographic quote their place calls for (opening at the start of a word,
// closing elsewhere). Some typefaces stand their typographic quotes upright too, drawn as commas;
// in sans-serif proportional text the mark's shape then tells: a comma's round head over a thin
// tail, or a straight quote's even stroke (serifed straight quotes taper like commas, so there
// it is not read). A mark that shows neither clearly stays as read.
class QuoteShapes {
public:
    // How far the mark read in `box` leans forward: the shift of its upper half's ink past its
    // lower half's, per unit of height between them. About 0 for an upright mark; none when no
    // mark stands apart there.
    static std::optional<double> lean(const LineInk& ink, const QRect& box, const ReadLine& line);

    // How evenly the ink of the mark read in `box` runs down from its top: its ink a tenth of an
    // em below where it first comes near its darkest, against its darkest. About 1 for a straight
    // quote's even stroke, well under for a comma's round head over its thin tail; none when no
    // mark stands apart there.
    static std::optional<double> evenness(const LineInk& ink, const QRect& box, const ReadLine& line);

    // The pieces of ink that make the mark read in `box`, in a stable order.
    static std::vector<std::vector<QPoint>> markPieces(const LineInk& ink, const QRect& box, const ReadLine& line);

    // The recogniser takes a quote beside an asterisk for part of it ("'*" read as "*" or "™"), or
    // a quote alone for one of those: where such a symbol's ink holds a quote's narrow upright
    // stroke apart, left of anything else, the stroke is read as a quote of its own (a "™" over
    // two strokes and nothing else, a double quote).
    static void restoreMarks(ReadLine& line, const LineInk& ink);

    // The recogniser reads one mark as two quotes ("you’’d", "Save'’"): where two single quotes
    // side by side have one mark between them, the one that is not its own goes. Two marks of
    // their own (an empty string, '') both stay.
    static void dropDoubledMarks(ReadLine& line, const LineInk& ink);

    // The recogniser places its boxes only roughly, at times a letter early ("Don't" with the
    // quote's box over the "n" and its mark in the box of the "t"): a single quote whose box
    // holds no mark takes the one mark, taller than wide, that stands up to the next symbol's end.
    static void placeMarks(ReadLine& line, const LineInk& ink);

    // `monospaced`: the line's characters sit on one grid.
    static void apply(ReadLine& line, const LineInk& ink, bool monospaced);
};

} // namespace OCR
