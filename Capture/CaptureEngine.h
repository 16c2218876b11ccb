#pragma once

#include "Platform/WindowServer.h"

#include <QFuture>
#include <QList>

// What can be captured now: the displays and the windows on screen, front to back.
struct ShareableContent {
    QList<Platform::DisplayInfo> displays;
    QList<Platform::WindowInfo> windows;
};

// Screen-capture access and the shareable-content query.
class CaptureEngine {
public:
    static CaptureEngine& shared();

    // Granted with a reachable X server; never prompts. Safe from any thread.
    bool hasPermission() const;

    // Runs off the main thread; fails with CaptureError (noContent) whatever went wrong.
    QFuture<ShareableContent> shareableContent() const;
};
