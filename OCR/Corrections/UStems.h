#pragma once

#include "OCR/Corrections/LineInk.h"
#include "OCR/Corrections/ReadLine.h"

namespace OCR {

// A U is two upright stems joined by a bowl at the foot; a W's strokes slant and there are more
// of them across its upper half. Beside a backslash the recogniser reads the U of "C:\Users" as
// W, the slash lending it a slanting stroke: a W so read whose ink shows two upright stems from
// the capitals' top down past the middle is a U. Or it reads "\WUsers", a W after the slash in a
// box too narrow for one that holds no ink of its own: that W goes.
class UStems {
public:
    static void apply(ReadLine& line, const LineInk& ink);
};

} // namespace OCR
