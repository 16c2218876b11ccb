#pragma once

#include "OCR/Corrections/LineInk.h"
#include "OCR/Corrections/ReadLine.h"

namespace OCR {

// An i is a dot over a stem that starts at the x-height, the two apart; an l is one upright
// stroke from the ascenders' top to the baseline. At small sizes the recogniser reads a plain l as
// i where the words around it suggest one ("final" as "finai", "Ctrl" as "Ctri"): an i so read
// whose ink is one narrow stroke, solid from above the x-height to the baseline, is an l. Its box
// can stray onto a neighbour, so an i stays where another i's dot and stem stand near it or a
// letter with such a stroke of its own is read beside it.
class IDots {
public:
    static void apply(ReadLine& line, const LineInk& ink);
};

} // namespace OCR
