#pragma once

#include "Platform/WindowServer.h"

#include <QColor>
#include <QHash>
#include <QList>

#include <mutex>

namespace Platform::Fake {

// A scripted scene: displays with a background colour and windows painted over them, back to
// front. Display images are rendered from the scene, leaving out concealed windows.
class FakeWindowServer : public WindowServer {
public:
    // Adds a display; an empty nativeGeometry is laid out from the frame (primary top-left at 0,0).
    void addDisplay(DisplayInfo display, QColor background = Qt::black);
    // Adds a window in front of every window so far. The content is stretched over its bounds.
    void addWindow(const WindowInfo& window, QImage content);
    void addWindow(const WindowInfo& window, QColor fill);
    void clearScene();

    void setAccess(CaptureAccess access);
    void setPointer(std::optional<PointerImage> image, std::optional<Point> location);
    void setCompositor(bool present);
    void setGrabsFail(bool fail);
    void setDesktopBackground(DisplayId display, QImage picture);

    QList<WindowId> concealedWindows() const;
    int concealCount() const;
    int settleCount() const;

    CaptureAccess captureAccess() override;
    QList<DisplayInfo> displays() override;
    QList<WindowInfo> windows() override;
    QImage displayImage(DisplayId display) override;
    QImage rootImage(const QRect& nativeArea) override;
    QImage windowImage(WindowId window) override;
    QImage desktopBackground(DisplayId display) override;
    std::optional<PointerImage> pointerImage() override;
    std::optional<Point> pointerLocation() override;
    bool compositorPresent() override;
    std::optional<ConcealedWindow> conceal(WindowId window) override;
    void reveal(WindowId window, const ConcealedWindow& how) override;
    void settle() override;

private:
    struct Painted {
        WindowInfo info;
        QImage content;
    };
    struct Screen {
        DisplayInfo info;
        QColor background;
    };
    QImage renderLocked(const Screen& screen) const;

    mutable std::mutex m_mutex;
    QList<Screen> m_displays;
    QList<Painted> m_windows; // front to back
    CaptureAccess m_access = CaptureAccess::granted;
    std::optional<PointerImage> m_pointer;
    std::optional<Point> m_location;
    bool m_compositor = false;
    bool m_grabsFail = false;
    QList<WindowId> m_concealed;
    QHash<DisplayId, QImage> m_backgrounds;
    int m_concealCount = 0;
    int m_settleCount = 0;
};

} // namespace Platform::Fake
