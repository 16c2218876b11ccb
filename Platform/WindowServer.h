#pragma once

#include "Platform/Point.h"
#include "Platform/Rect.h"
#include "Platform/ScreenSpace.h"
#include "Platform/Size.h"

#include <QImage>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>

#include <optional>
#include <vector>

namespace Platform {

using DisplayId = quint32;
using WindowId = quint32;

// One display as the capture code sees it.
struct DisplayInfo {
    DisplayId id = 0;
    QString name;
    Rect frame;          // global points
    Rect visibleFrame;   // global points, without panels and docks
    QRect nativeGeometry; // root-window pixels
    double pixelScale = 1;
    bool primary = false;
    Size physicalSizeMM{}; // millimetres; 0 x 0 when the display does not say, or says nonsense

    friend bool operator==(const DisplayInfo&, const DisplayInfo&) = default;

    // What a display's reported size is worth: virtual displays report 0, or an aspect ratio
    // (16 x 9 mm), or a size far from any screen; those count as unknown (0 x 0).
    static Size plausiblePhysicalSize(QSize pixels, Size millimetres);
};

// One top-level window, as listed front to back.
struct WindowInfo {
    WindowId id = 0;
    qint64 ownerPid = 0; // 0 when the window does not say
    QString ownerName;
    QString title;
    Rect bounds; // global points, frame included
    int layer = 0;
    bool onScreen = false;
    double alpha = 1;

    friend bool operator==(const WindowInfo&, const WindowInfo&) = default;
};

// The current pointer: its image in pixels and the hot spot in that image (from its top left,
// y down, pixels). `pixelScale` is pixels per point of the image.
struct PointerImage {
    QImage image;
    Point hotSpot;
    double pixelScale = 1;
};

// Denied: no server to grab from. An unsupported display serves pixels in a form Morvex does not
// read (grabs need 24 or 32 bits a pixel deep, in 32-bit pixels).
enum class CaptureAccess { granted, denied, unsupportedDisplay };

// How a window was taken out of the picture, so that it can be put back as it was.
struct ConcealedWindow {
    enum class Method { unmapped, transparent };
    Method method = Method::unmapped;
    std::optional<quint32> previousOpacity; // the window's own opacity property, if it had one
    // An unmapped window's states and desktop as it had them: a window manager erases them when it
    // lets go of the window, and would take it back without them.
    std::vector<quint32> windowStates;
    std::optional<quint32> desktop;
};

// The window server: displays, windows, their pixels and the pointer. Safe to call from any
// thread; images come back null when the pixels cannot be had.
class WindowServer {
public:
    virtual ~WindowServer() = default;

    virtual CaptureAccess captureAccess() = 0;

    virtual QList<DisplayInfo> displays() = 0;
    // Front to back.
    virtual QList<WindowInfo> windows() = 0;

    // A whole display, nativeGeometry-sized.
    virtual QImage displayImage(DisplayId display) = 0;
    // Part of the root window, in root pixels (clipped to the root).
    virtual QImage rootImage(const QRect& nativeArea) = 0;
    // The window with its frame; of a window partly off the root, the part inside it.
    virtual QImage windowImage(WindowId window) = 0;
    // The desktop's background picture behind one display, display-sized; null when the
    // desktop does not publish one.
    virtual QImage desktopBackground(DisplayId) { return {}; }

    virtual std::optional<PointerImage> pointerImage() = 0;
    // Global points.
    virtual std::optional<Point> pointerLocation() = 0;

    // Keeping our own windows out of grabs.
    virtual bool compositorPresent() = 0;
    // Takes a mapped window out of the picture; nothing when it is not on screen.
    virtual std::optional<ConcealedWindow> conceal(WindowId window) = 0;
    virtual void reveal(WindowId window, const ConcealedWindow& how) = 0;
    // Lets what was concealed reach the screen: the server synced and one frame waited.
    virtual void settle() = 0;

    // The global space of the current displays (from the primary one).
    ScreenSpace screenSpace();
};

} // namespace Platform
