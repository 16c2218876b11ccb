#pragma once

#include "OCR/Corrections/LineInk.h"
#include "OCR/Corrections/ReadLine.h"

namespace OCR {

// A dollar sign is an S with a thin upright stroke through its middle, which crosses the S's two
// hollows and reaches below the baseline; an S leaves its hollows open and stands on the
// baseline, a Ş hangs only its cedilla below. At small sizes the recogniser reads "$VERSION" as
// "SVERSION" or "ŞVERSION": an S so read whose ink shows the stroke is a dollar sign.
class DollarSigns {
public:
    static void apply(ReadLine& line, const LineInk& ink);
};

} // namespace OCR
