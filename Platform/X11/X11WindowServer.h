#pragma once

#include "Platform/WindowServer.h"
#include "Platform/X11/ZPixmapImage.h"

#include <QByteArray>
#include <QHash>

#include <mutex>

struct xcb_connection_t;

namespace Platform::X11 {

// The window server over its own xcb connection to $DISPLAY (or the given display name).
// Displays come from RandR monitors, or Xinerama heads where RandR shows one and Xinerama more;
// windows from the EWMH stacking list (the root's children without a window manager), with
// mapped override-redirect windows in front; pixels by GetImage, the reply becoming the image
// (turned into the host's byte order, its rows kept with the server's padding);
// a window's own pixels through Composite while a compositor runs, else what shows of it on the
// root; the pointer from XFixes. X11 has no points: pixel scale is 1.
class X11WindowServer : public WindowServer {
public:
    explicit X11WindowServer(const QByteArray& displayName = {});
    ~X11WindowServer() override;
    X11WindowServer(const X11WindowServer&) = delete;
    X11WindowServer& operator=(const X11WindowServer&) = delete;

    bool isConnected() const { return m_conn != nullptr; }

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
    quint32 atom(const char* name);
    // With each monitor its physical size as the server reports it (0 x 0 when it does not).
    QList<QRect> monitorRects(QList<DisplayId>* ids, int* primaryIndex, QList<Size>* physical);
    Size outputSize(quint32 output);
    QRect workArea();
    quint32 toplevelOf(quint32 window);
    QImage getImage(quint32 drawable, const QRect& area, int depth);
    // The server's layout of pixels of `depth`; an unreadable one for depths but 24 and 32.
    ZPixmapLayout layoutFor(int depth) const;
    QRect rootRect() const;

    xcb_connection_t* m_conn = nullptr;
    quint32 m_root = 0;
    int m_screenNumber = 0;
    int m_rootDepth = 0;
    ZPixmapLayout m_layout24;
    ZPixmapLayout m_layout32;
    bool m_pixelsSupported = false; // the root's pixels read: 32 bits a pixel, 8-bit channels

    mutable std::mutex m_mutex; // atoms
    QHash<QByteArray, quint32> m_atoms;
    bool m_xfixesReady = false;
    bool m_compositeReady = false;
};

} // namespace Platform::X11
