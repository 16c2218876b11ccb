#pragma once

#include "Platform/Point.h"

namespace OCR {

// The parallelogram of a rotated line, spanned from `origin` by `xEnd - origin` (along the text)
// and `yEnd - origin` (across it). Normalised image space: origin bottom left, y up.
struct OCRQuad {
    Platform::Point origin;
    Platform::Point xEnd;
    Platform::Point yEnd;

    // Exact component-wise comparison: a result that moved by one bit has changed.
    friend bool operator==(const OCRQuad&, const OCRQuad&) = default;
};

} // namespace OCR
