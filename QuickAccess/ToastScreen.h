#pragma once

#include "Models/CaptureResult.h"

#include <QRectF>

#include <vector>

// A screen as the toast sees it, in root coordinates (top left, y down) as Qt reports them.
struct ToastScreen {
    DisplayId id = 0;
    QRectF frame;
    QRectF visibleFrame; // without panels and docks

    // Qt's screens, the primary first; the display id is the screen's place in Qt's list
    // counted from 1.
    static std::vector<ToastScreen> current();
};
