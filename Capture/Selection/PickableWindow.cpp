/*
 * Turns the system's window list into the windows a user may pick, keeping its order and flipping
 * each frame from y up to y down. The live query gathers the windows, our own window numbers and
 * the primary height, and passes them to a filter that depends on its arguments alone.
 */
#include "Capture/Selection/PickableWindow.h"

#include "Capture/CaptureChrome.h"
#include "Capture/Selection/SelectionGeometry.h"
#include "Platform/Services.h"

namespace {

constexpr double kMinimumAlpha = 0.15;
constexpr double kMinimumSide = 40;

} // namespace

QList<PickableWindow> PickableWindow::pickable(const QList<Platform::WindowInfo>& windows,
                                               const QSet<Platform::WindowId>& own, double primaryHeight)
{
    QList<PickableWindow> out;
    for (const Platform::WindowInfo& w : windows) {
        const Platform::Rect& b = w.bounds;
        // The comparisons are negated so that a NaN alpha or side rejects the window.
        if (w.layer != 0 || !w.onScreen || !(w.alpha > kMinimumAlpha) || w.id == 0 || own.contains(w.id)
            || b.isNull() || !(b.width() > kMinimumSide) || !(b.height() > kMinimumSide))
            continue;
        // With a primary height of 900, a window spanning y 100 to 400 gets its top at 900 − 400 =
        // 500.
        out.append({w.id, Platform::Rect(b.minX(), primaryHeight - b.maxY(), b.width(), b.height())});
    }
    return out;
}

QList<PickableWindow> PickableWindow::onScreen()
{
    const auto server = Platform::services().find<Platform::WindowServer>();
    if (!server)
        return {};
    return pickable(server->windows(), CaptureChrome::windowNumbers(),
                    SelectionGeometry::primaryHeight(server->displays()));
}
