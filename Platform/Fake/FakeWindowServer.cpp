/*
 * Keeps a desktop of displays and windows in memory and answers capture calls by painting it with
 * QPainter. The setters build the scene; display and root images are rendered afresh from it at
 * each call, so a change shows in the next grab. Concealing a window only puts its id on a list
 * that the painting step consults. Each public method works under the one mutex, which is not
 * recursive, so none may call another while holding it.
 */
#include "Platform/Fake/FakeWindowServer.h"

#include <QPainter>

#include <cmath>

namespace Platform::Fake {

void FakeWindowServer::addDisplay(DisplayInfo display, QColor background)
{
    std::lock_guard lock(m_mutex);
    // A display given without a visible frame counts as wholly usable.
    if (display.visibleFrame.isNull() || display.visibleFrame == Rect())
        display.visibleFrame = display.frame;
    if (display.nativeGeometry.isEmpty()) {
        // Root space: y down from the primary display's top edge.
        const DisplayInfo* primary = display.primary || m_displays.isEmpty() ? &display : &m_displays.front().info;
        // The new display is measured against itself when it is primary or the first one added,
        // otherwise against a stored primary, or the first display if none is marked. Displays
        // laid out earlier are not moved, so add the primary first.
        for (const Screen& s : m_displays) {
            if (s.info.primary && !display.primary)
                primary = &s.info;
        }
        const double primaryTop = primary->frame.maxY();
        const double s = display.pixelScale;
        // With a primary of 1440 by 900 at the origin, a display whose frame has minX 1440 and
        // maxY 800 lands at (1440, 100): 900 - 800 puts it 100 below the primary's top edge.
        display.nativeGeometry = QRect(int(std::lround(display.frame.minX())),
                                       int(std::lround(primaryTop - display.frame.maxY())),
                                       int(std::lround(display.frame.width() * s)),
                                       int(std::lround(display.frame.height() * s)));
    }
    m_displays.append({display, background});
}

void FakeWindowServer::addWindow(const WindowInfo& window, QImage content)
{
    std::lock_guard lock(m_mutex);
    // Prepending keeps the list front to back, the order windows() reports and renderLocked()
    // walks in reverse.
    m_windows.prepend({window, std::move(content)});
}

void FakeWindowServer::addWindow(const WindowInfo& window, QColor fill)
{
    // At least one pixel each way, since a QImage of zero width or height is null and holds no
    // colour: a width of 0.3 rounds to 0 and becomes 1.
    QImage content(qMax(1, int(std::lround(window.bounds.width()))), qMax(1, int(std::lround(window.bounds.height()))),
                   QImage::Format_ARGB32_Premultiplied);
    content.fill(fill);
    // No lock is held here, because the overload takes it itself.
    addWindow(window, content);
}

// Only displays and windows go; access, pointer, desktop pictures, concealed ids and both counters
// carry over into the next scene.
void FakeWindowServer::clearScene()
{
    std::lock_guard lock(m_mutex);
    m_displays.clear();
    m_windows.clear();
}

void FakeWindowServer::setAccess(CaptureAccess access)
{
    std::lock_guard lock(m_mutex);
    m_access = access;
}

void FakeWindowServer::setPointer(std::optional<PointerImage> image, std::optional<Point> location)
{
    std::lock_guard lock(m_mutex);
    m_pointer = std::move(image);
    m_location = location;
}

void FakeWindowServer::setCompositor(bool present)
{
    std::lock_guard lock(m_mutex);
    m_compositor = present;
}

void FakeWindowServer::setGrabsFail(bool fail)
{
    std::lock_guard lock(m_mutex);
    m_grabsFail = fail;
}

QList<WindowId> FakeWindowServer::concealedWindows() const
{
    std::lock_guard lock(m_mutex);
    return m_concealed;
}

int FakeWindowServer::concealCount() const
{
    std::lock_guard lock(m_mutex);
    return m_concealCount;
}

int FakeWindowServer::settleCount() const
{
    std::lock_guard lock(m_mutex);
    return m_settleCount;
}

CaptureAccess FakeWindowServer::captureAccess()
{
    std::lock_guard lock(m_mutex);
    return m_access;
}

QList<DisplayInfo> FakeWindowServer::displays()
{
    std::lock_guard lock(m_mutex);
    QList<DisplayInfo> out;
    for (const Screen& s : m_displays)
        out.append(s.info);
    return out;
}

QList<WindowInfo> FakeWindowServer::windows()
{
    std::lock_guard lock(m_mutex);
    QList<WindowInfo> out;
    for (const Painted& w : m_windows)
        out.append(w.info);
    return out;
}

// The caller must hold m_mutex, as the name says; taking it here would deadlock.
QImage FakeWindowServer::renderLocked(const Screen& screen) const
{
    const DisplayInfo& d = screen.info;
    QImage image(d.nativeGeometry.size(), QImage::Format_RGB32);
    image.fill(screen.background);
    QPainter painter(&image);
    // Back to front, so that nearer windows paint over farther ones.
    for (auto it = m_windows.crbegin(); it != m_windows.crend(); ++it) {
        if (!it->info.onScreen || m_concealed.contains(it->info.id))
            continue;
        const Rect& b = it->info.bounds;
        const double s = d.pixelScale;
        // Flips y and scales to pixels: on a frame 900 high at the origin with scale 2, a 200 by
        // 100 window with minX 100 and maxY 850 is drawn at (200, 100), 400 by 200 in size.
        const QRectF target((b.minX() - d.frame.minX()) * s, (d.frame.maxY() - b.maxY()) * s, b.width() * s,
                            b.height() * s);
        painter.drawImage(target, it->content);
    }
    return image;
}

QImage FakeWindowServer::displayImage(DisplayId display)
{
    std::lock_guard lock(m_mutex);
    // Refused access, a failing grab and an unknown id all give the same null image.
    if (m_grabsFail || m_access != CaptureAccess::granted)
        return {};
    for (const Screen& s : m_displays) {
        if (s.info.id == display)
            return renderLocked(s);
    }
    return {};
}

QImage FakeWindowServer::rootImage(const QRect& nativeArea)
{
    std::lock_guard lock(m_mutex);
    if (m_grabsFail || m_access != CaptureAccess::granted || nativeArea.isEmpty())
        return {};
    QImage out(nativeArea.size(), QImage::Format_RGB32);
    out.fill(Qt::black);
    QPainter painter(&out);
    // Each display is shifted by the area's origin: one at x 1440 is drawn at 40 when the area
    // starts at 1400. Parts outside the area are clipped, and gaps between displays stay black.
    for (const Screen& s : m_displays)
        painter.drawImage(s.info.nativeGeometry.topLeft() - nativeArea.topLeft(), renderLocked(s));
    return out;
}

QImage FakeWindowServer::windowImage(WindowId window)
{
    std::lock_guard lock(m_mutex);
    if (m_grabsFail || m_access != CaptureAccess::granted)
        return {};
    for (const Painted& w : m_windows) {
        // The stored content comes back at its own size, even for a concealed or off-screen
        // window.
        if (w.info.id == window)
            return w.content;
    }
    return {};
}

void FakeWindowServer::setDesktopBackground(DisplayId display, QImage picture)
{
    std::lock_guard lock(m_mutex);
    m_backgrounds.insert(display, std::move(picture));
}

QImage FakeWindowServer::desktopBackground(DisplayId display)
{
    std::lock_guard lock(m_mutex);
    return m_backgrounds.value(display);
}

std::optional<PointerImage> FakeWindowServer::pointerImage()
{
    std::lock_guard lock(m_mutex);
    return m_pointer;
}

std::optional<Point> FakeWindowServer::pointerLocation()
{
    std::lock_guard lock(m_mutex);
    return m_location;
}

bool FakeWindowServer::compositorPresent()
{
    std::lock_guard lock(m_mutex);
    return m_compositor;
}

// Id 0 is refused and not counted. A repeated call raises the count again but lists the id once,
// and an id that no window has is accepted too.
std::optional<ConcealedWindow> FakeWindowServer::conceal(WindowId window)
{
    std::lock_guard lock(m_mutex);
    if (window == 0)
        return std::nullopt;
    ++m_concealCount;
    if (!m_concealed.contains(window))
        m_concealed.append(window);
    ConcealedWindow how;
    how.method = m_compositor ? ConcealedWindow::Method::transparent : ConcealedWindow::Method::unmapped;
    return how;
}

// How the window was concealed makes no difference here, and one call undoes any number of
// conceals.
void FakeWindowServer::reveal(WindowId window, const ConcealedWindow&)
{
    std::lock_guard lock(m_mutex);
    m_concealed.removeAll(window);
}

void FakeWindowServer::settle()
{
    std::lock_guard lock(m_mutex);
    // Scene changes take effect at once, so there is nothing to wait for; the call is only
    // counted.
    ++m_settleCount;
}

} // namespace Platform::Fake
