#pragma once

#include "Capture/Selection/SelectionOverlayInterface.h"
#include "Models/CaptureMode.h"
#include "Platform/Rect.h"
#include "Platform/WindowServer.h"

#include <QFuture>
#include <QImage>
#include <QObject>

#include <optional>

class EditorWindowManagerInterface;
class QuickAccessInterface;
class ToastInterface;
namespace Platform {
class DefaultsStore;
}

// What the run of a capture mode asks of the coordinator that started it. A QObject, so that
// work outliving a run can hold it weakly. Main thread only.
class CaptureRunHost : public QObject {
public:
    using QObject::QObject;

    virtual Platform::DefaultsStore* defaults() const = 0;
    virtual QuickAccessInterface* quickAccess() const = 0;
    virtual EditorWindowManagerInterface* editorManager() const = 0;
    virtual SelectionOverlayInterface* selectionOverlay() const = 0;
    virtual ToastInterface* toasts() const = 0;
    virtual std::optional<Platform::Rect> lastAreaRect() const = 0;

    // The run's overlay is showing / its pixels are being taken (overlay down).
    virtual void overlayShown() = 0;
    virtual void takingPixels() = 0;
    // Hides the piles (and, for overlay runs, the toast) for generation G; only G shows them again.
    virtual void hideChromeForCapture(int generation, bool toastToo) = 0;
    virtual void restoreChrome(int generation) = 0;
    // The overlay session of generation G is over; R becomes the last area.
    virtual void selectionEnded(int generation, const std::optional<Platform::Rect>& areaRect) = 0;
    virtual void armOverlayModeTracking(SelectionMode initial, bool isOCR) = 0;
    // The wallpaper fetched while an area session showed window picking, and its display.
    virtual void setWindowModePrewarm(const QFuture<QImage>& wallpaper, Platform::DisplayId display) = 0;
    virtual const std::optional<QFuture<QImage>>& windowModeWallpaperPrewarm() const = 0;
    virtual std::optional<Platform::DisplayId> windowModePrewarmedDisplayID() const = 0;
    // Hands finished pixels on: card or editor, copy, save, history, notification. A pending
    // full image replaces the quick one everywhere once it is ready.
    virtual void finish(const QImage& image, CaptureMode mode, std::optional<Platform::DisplayId> display, double pixelScale,
                        std::optional<QFuture<QImage>> pendingFullImage = std::nullopt) = 0;
};
