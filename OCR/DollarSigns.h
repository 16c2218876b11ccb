#pragma once

#include "OCR/LineInk.h"
#include "OCR/ReadLine.h"

namespace OCR {

// A dollar sign is an S crossed by a stroke that stands out below the baseline (and above the
// capitals, where the text is large enough to show it). Small, the recogniser reads the S alone
// ("$VERSION" as "SVERSION", or "Ş"); a symbol read so whose stroke reaches out is a dollar sign.
class DollarSigns {
public:
    static void apply(ReadLine& line, const LineInk& ink);
};

} // namespace OCR
