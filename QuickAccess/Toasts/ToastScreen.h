#pragma once

#include "Models/CaptureResult.h"

#include <QRectF>

#include <vector>

// A screen as the toast sees it, in root coordinates (top left, y down) as Qt reports them.
struct ToastScreen {
    DisplayId id = 0;
    QRectF frame;
    QRectF visibleFrame; // without panels and docks

    // The window server's displays, the primary first; Qt's screens when it lists none.
    static std::vector<ToastScreen> current();
};
