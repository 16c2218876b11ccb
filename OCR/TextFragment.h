#pragma once

#include "Platform/Rect.h"
#include "Platform/Size.h"

#include <QString>
#include <QTransform>

#include <cstdint>
#include <vector>

namespace OCR {

// Working record of the reading-order layout. `box` is in layout space (y up); the centres and
// `localSize` are in the fragment's own frame, which `transform` maps into layout space.
struct TextFragment {
    QString text;
    Platform::Rect box;
    std::int64_t row = 0;
    std::int64_t column = 0;
    std::int64_t sourceIndex = 0;
    std::vector<double> characterCenters;
    bool isQRCode = false;
    QTransform transform;
    Platform::Size localSize;
};

} // namespace OCR
