#pragma once

#include "Platform/Rect.h"
#include "Platform/WindowServer.h"

#include <QFuture>
#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>

// The last resort when an in-process grab yields nothing: the desktop's screenshot tool
// (ImageMagick's `import`) as a child process, started with an argument list and never through
// a shell. It writes one file into a private folder (mode 0700), which is read back and
// deleted, also when reading fails. Our own windows are hidden while it runs.
class NativeScreenCapture {
public:
    // Global points (origin bottom left of the primary display, y up) to top-left global
    // points: y becomes the primary display's height minus the rectangle's maximum y.
    static Platform::Rect topLeftGlobalRect(const Platform::Rect& globalRect);
    static Platform::Rect topLeftGlobalRect(const Platform::Rect& globalRect, double primaryHeight);

    // A rectangle in top-left global points. `import` cannot draw the pointer, so callers
    // that want it draw it on the result. Main thread; a null image when the tool fails.
    static QFuture<QImage> displayRect(const Platform::Rect& topLeftGlobalRect, bool showCursor);
    // One window, without what surrounds it. Main thread; a null image when the tool fails.
    static QFuture<QImage> window(Platform::WindowId id);

    // The tool's arguments before the output file; the crop is in root pixels.
    static QStringList displayRectArguments(const QRect& rootArea);
    static QStringList windowArguments(Platform::WindowId id);

    // The private folder the tool writes into (made on first use); empty when it cannot be made.
    static QString outputFolder();

    // Another program in place of `import` (empty goes back to it), for tests.
    static void setToolForTesting(const QString& program);
};
