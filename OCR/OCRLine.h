#pragma once

#include "OCR/OCRQuad.h"
#include "Platform/Rect.h"

#include <QString>

#include <optional>
#include <vector>

namespace OCR {

// One recognised line, or one QR payload after merging. Geometry in normalised image space.
struct OCRLine {
    QString text;                          // exactly as recognised, surrounding blanks included
    float confidence = 0;                  // 0 to 1; 1 for a QR line
    Platform::Rect boundingBox;
    std::vector<double> characterCenters;  // empty, or one x per user-perceived character
    bool isQRCode = false;
    std::optional<OCRQuad> quad;           // only for a noticeably rotated line
};

} // namespace OCR
