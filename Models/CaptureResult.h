#pragma once

#include "Models/CaptureMode.h"

#include <QDateTime>
#include <QImage>
#include <QMetaType>
#include <QUuid>

#include <cstdint>
#include <optional>

using DisplayId = std::uint32_t;

// One finished capture, copied freely between controllers. The image is in device pixels;
// pixelScale is device pixels per point of its display (1 for opened image files).
struct CaptureResult {
    QUuid id;
    QImage image;
    CaptureMode mode = CaptureMode::area;
    std::optional<DisplayId> displayID;
    QDateTime date;
    double pixelScale = 1;
};

Q_DECLARE_METATYPE(CaptureResult)
