#pragma once

#include "OCR/OCRLine.h"

#include <QString>

#include <vector>

namespace OCR {

struct OCRResult {
    QString fullText;
    std::vector<OCRLine> lines;  // in the order of fullText
    bool isOriented = false;     // lines rotated by more than 10 degrees: not laid out again
};

} // namespace OCR
