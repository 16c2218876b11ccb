#pragma once

#include "Platform/Rect.h"

#include <QImage>
#include <QString>

#include <optional>
#include <vector>

namespace OCR {

// One QR decoder the detector runs over each region it examines.
class QRCodeReader {
public:
    struct Observation {
        std::optional<QString> payload;
        Platform::Rect box;  // normalised within the image read, origin bottom left, y up
    };

    virtual ~QRCodeReader() = default;
    // Never fails: an image without a readable code gives no observation.
    virtual std::vector<Observation> read(const QImage& image) const = 0;
};

} // namespace OCR
