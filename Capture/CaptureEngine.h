#pragma once

#include "Platform/WindowServer.h"

#include <QFuture>
#include <QList>
#include <QString>

#include <optional>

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
    // Why access can never be had here, as the user is told; nothing when it could be.
    std::optional<QString> accessProblem() const;

    static inline const QString unsupportedDisplayNotice =
        QStringLiteral("Screen grabs need a 24- or 32-bit display. Morvex cannot take screenshots on this one.");

    // Runs off the main thread; fails with CaptureError (noContent) whatever went wrong.
    QFuture<ShareableContent> shareableContent() const;
};
