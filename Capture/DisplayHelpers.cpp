/*
 * Finds a display in the list the window server reports at that moment, and places or raises
 * windows. The search by pointer falls back to the primary display, then to the first one listed,
 * then to nothing. Centring is worked out in global points with y upwards and turned into root
 * coordinates only for the final move.
 */
#include "Capture/DisplayHelpers.h"

#include "Platform/Services.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <cmath>

namespace {

std::shared_ptr<Platform::WindowServer> server()
{
    return Platform::services().find<Platform::WindowServer>();
}

} // namespace

bool DisplayHelpers::mouseInRect(Platform::Point p, const Platform::Rect& frame)
{
    if (frame.isEmpty())
        return false;
    // With y upwards the top edge is maxY: in a frame from 0 to 900, y = 900 is in and y = 0 is
    // out. An edge shared by two stacked displays thus belongs to the lower one alone.
    return p.x >= frame.minX() && p.x < frame.maxX() && p.y > frame.minY() && p.y <= frame.maxY();
}

std::optional<Platform::DisplayInfo> DisplayHelpers::mainScreen()
{
    const auto s = server();
    if (!s)
        return std::nullopt;
    const QList<Platform::DisplayInfo> displays = s->displays();
    for (const Platform::DisplayInfo& d : displays) {
        if (d.primary)
            return d;
    }
    return displays.isEmpty() ? std::nullopt : std::optional(displays.front());
}

std::optional<Platform::DisplayInfo> DisplayHelpers::screenUnderMouse()
{
    const auto s = server();
    if (!s)
        return std::nullopt;
    if (const std::optional<Platform::Point> p = s->pointerLocation()) {
        for (const Platform::DisplayInfo& d : s->displays()) {
            if (mouseInRect(*p, d.frame))
                return d;
        }
    }
    // Reached when the pointer's place is unknown or lies on none of the displays.
    return mainScreen();
}

std::optional<Platform::DisplayInfo> DisplayHelpers::screen(Platform::DisplayId id)
{
    const auto s = server();
    if (!s)
        return std::nullopt;
    for (const Platform::DisplayInfo& d : s->displays()) {
        if (d.id == id)
            return d;
    }
    // No fallback here: an unknown id gives nothing rather than another display.
    return std::nullopt;
}

Platform::Point DisplayHelpers::centeredOrigin(Platform::Size window, const Platform::Rect& visibleFrame)
{
    // A window larger than the frame sticks out evenly: 1000 wide in a frame from 0 to 800 starts
    // at -100.
    return {visibleFrame.midX() - window.width * 0.5, visibleFrame.midY() - window.height * 0.5};
}

void DisplayHelpers::centerOnActiveScreen(QWidget& window)
{
    const QSize frameSize = window.frameGeometry().size();
    const auto s = server();
    const std::optional<Platform::DisplayInfo> display = screenUnderMouse();
    if (!s || !display) {
        if (const QScreen* primary = QGuiApplication::primaryScreen()) {
            QRect r(QPoint(), frameSize);
            r.moveCenter(primary->availableGeometry().center());
            window.move(r.topLeft());
        }
        return;
    }
    const Platform::Size size(frameSize.width(), frameSize.height());
    const Platform::Point origin = centeredOrigin(size, display->visibleFrame);
    // The whole rectangle is converted, not just the origin: the origin is the lower left corner,
    // but move() needs the upper left.
    const QRectF root = s->screenSpace().toRoot(Platform::Rect(origin, size));
    // floor rounds the same way on both sides of zero, where a plain cast would turn -0.5 into 0.
    window.move(int(std::floor(root.x())), int(std::floor(root.y())));
}

void DisplayHelpers::bringToFront(QWidget& window)
{
    // Clears just the minimised bit, so a maximised window comes back maximised.
    if (window.isMinimized())
        window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    window.show();
    window.raise();
    window.activateWindow();
}
