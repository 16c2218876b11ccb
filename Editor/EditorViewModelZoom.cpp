// Zoom, fit and the camera over the canvas viewport.

#include "Editor/EditorViewModel.h"

#include "Editor/AnnotationFlattener.h"

#include <algorithm>
#include <cmath>

using Platform::Point;
using Platform::Rect;
using Platform::Size;

namespace {

constexpr double kZoomStep = 1.25;
constexpr double kMinZoom = 0.25;
constexpr double kMaxZoom = 8;
constexpr double kCameraSlack = 80;   // view points of content kept in sight
constexpr double kFitMargin = 16;     // annotation points around fitted content
constexpr double kResetTolerance = 8; // overhang that still counts as inside the image

double clamped(double zoom) { return std::min(std::max(zoom, kMinZoom), kMaxZoom); }

double clampedAndSnapped(double zoom)
{
    zoom = clamped(zoom);
    // Repeated steps in and out can miss 1 by a rounding error, and this lands them on it exactly:
    // 1.006 becomes 1, while 1.02 stays.
    return std::abs(zoom - 1) < 0.01 ? 1 : zoom;
}

Rect grown(const Rect& r, double by) { return {r.minX() - by, r.minY() - by, r.width() + 2 * by, r.height() + 2 * by}; }

// Both sides must exceed the limit. Callers use it to tell a usable area from one that has no
// layout yet.
bool largerThan(Size s, double side) { return s.width > side && s.height > side; }

} // namespace

Rect EditorViewModel::contentRect() const { return AnnotationFlattener::contentRect(m_displaySize, m_annotations); }

void EditorViewModel::zoomIn() { setZoomLevel(clampedAndSnapped(m_zoomLevel * kZoomStep)); }

void EditorViewModel::zoomOut() { setZoomLevel(clampedAndSnapped(m_zoomLevel / kZoomStep)); }

EditorViewModel::Camera EditorViewModel::resetCamera(Size fitArea) const
{
    const Rect image(0, 0, m_displaySize.width, m_displaySize.height);
    // Content that sticks out of the image by more than the tolerance is fitted whole; otherwise,
    // or without a usable area, the reset is plain zoom 1 with no pan.
    if (largerThan(fitArea, 1) && !grown(image, kResetTolerance).contains(contentRect()))
        return contentFit(fitArea);
    return {1, {0, 0}};
}

// Writes the fields directly and leaves m_followsFit alone, so a camera placed by a reset goes on
// following the window size. Each signal goes out only on a real change, and pan listeners still
// see the old zoom.
void EditorViewModel::placeCamera(const Camera& camera)
{
    if (m_panOffset != camera.pan) {
        m_panOffset = camera.pan;
        emit panOffsetChanged();
    }
    if (m_zoomLevel != camera.zoom) {
        m_zoomLevel = camera.zoom;
        emit zoomLevelChanged(m_zoomLevel);
    }
}

void EditorViewModel::zoomReset()
{
    m_followsFit = true;
    // Remembered so that keepFitted does nothing until the size really differs.
    m_fittedFor = m_fitArea;
    placeCamera(resetCamera(m_fitArea));
}

void EditorViewModel::keepFitted(Size size)
{
    // Refits on a change of size only; annotations added at the same size don't move the camera.
    if (!m_followsFit || m_fittedFor == size)
        return;
    m_fittedFor = size;
    placeCamera(resetCamera(size));
}

void EditorViewModel::zoomToActualSize()
{
    // The view scale at which an image pixel meets a screen pixel, reached by the zoom alone and
    // never snapped to the fit, however near it lies.
    const double wanted = std::max(0.0001, m_exportScale) / m_devicePixelRatio;
    // The view scale grows in proportion to the zoom, so the ratio of wanted to current scale
    // gives the new zoom. At zoom 1 with view scale 0.5, export scale 2 and pixel ratio 1, it
    // becomes 1 * 2 / 0.5 = 4. The zoom limits still apply.
    setZoomLevel(clamped(m_zoomLevel * wanted / viewScale()));
}

double EditorViewModel::viewScale() const
{
    // View points per annotation point. Zoom 1 means the fitted size, so a 2000 wide image fitted
    // to 1000 has scale 0.5 at zoom 1 and 1 at zoom 2. Before layout the image counts as fitted at
    // its own width. The floors keep divisions by the result finite.
    const double fitted = largerThan(m_fitArea, 0.5) ? fittedSize(m_fitArea).width : m_displaySize.width;
    return std::max(0.0001, fitted * m_zoomLevel / std::max(1.0, m_displaySize.width));
}

// Screen pixels per image pixel; 1 is what zoomToActualSize aims for.
double EditorViewModel::trueScale() const { return viewScale() * m_devicePixelRatio / std::max(0.0001, m_exportScale); }

void EditorViewModel::setDevicePixelRatio(double ratio)
{
    // The ratio is a divisor in zoomToActualSize. Zero, negative, infinite and NaN values leave
    // the old one in place.
    if (ratio > 0 && std::isfinite(ratio))
        m_devicePixelRatio = ratio;
}

Size EditorViewModel::fittedSize(Size size) const
{
    // The tighter side decides: 2000 x 1000 in 1000 x 800 takes 0.5 and gives 1000 x 500. Small
    // images are enlarged to fit.
    const double k = std::max(0.0001, std::min(size.width / std::max(1.0, m_displaySize.width), size.height / std::max(1.0, m_displaySize.height)));
    return {std::min(size.width, m_displaySize.width * k), std::min(size.height, m_displaySize.height * k)};
}

Rect EditorViewModel::workspaceRect(Size fitIn, Size viewport)
{
    // Both areas are stored first, as viewScale below reads the fit area.
    m_fitArea = fitIn;
    m_viewportArea = viewport;
    const double s = viewScale();
    const Size visible{viewport.width / s, viewport.height / s};
    const Point centre{m_displaySize.width / 2 + m_panOffset.x, m_displaySize.height / 2 + m_panOffset.y};
    const Point o = clampedCameraOrigin({centre.x - visible.width / 2, centre.y - visible.height / 2}, visible, s);
    // The pan is the offset of the view centre from the image centre. It is written back after
    // clamping, so an excessive pan doesn't build up out of sight; no signal is emitted here.
    m_panOffset = {o.x + visible.width / 2 - m_displaySize.width / 2, o.y + visible.height / 2 - m_displaySize.height / 2};
    m_workspace = Rect(o, visible);
    return m_workspace;
}

Point EditorViewModel::clampedCameraOrigin(Point origin, Size size, double scale) const
{
    const Rect c = contentRect();
    const double slack = kCameraSlack / scale;
    const auto axis = [slack](double o, double cMin, double cMax, double extent) {
        if ((cMax - cMin) + extent < 2 * slack)
            return (cMin + cMax) / 2 - extent / 2; // too small to pan: centred
        // At least the slack stays visible at either end: content 0 to 1000 with a view 500 wide
        // and slack 80 allows origins from -420 to 920. The case above takes the sizes at which
        // these limits would cross.
        return std::min(std::max(o, cMin + slack - extent), cMax - slack);
    };
    return {axis(origin.x, c.minX(), c.maxX(), size.width), axis(origin.y, c.minY(), c.maxY(), size.height)};
}

void EditorViewModel::anchoredZoom(double zoom, Point logical, Point inView)
{
    const double z = clampedAndSnapped(zoom);
    // Without a layout there is no point to hold, so only the zoom changes.
    if (!largerThan(m_viewportArea, 0.5) || !largerThan(m_fitArea, 0.5)) {
        setZoomLevel(z);
        return;
    }
    // The same sum as viewScale, but for the zoom to come, since the stored level is still the old
    // one.
    const double s = std::max(0.0001, fittedSize(m_fitArea).width * z / std::max(1.0, m_displaySize.width));
    const Size visible{m_viewportArea.width / s, m_viewportArea.height / s};
    // Puts `logical` under `inView` at the new scale. Near the edge of the content the clamp wins
    // and the point may slide.
    const Point o = clampedCameraOrigin({logical.x - inView.x / s, logical.y - inView.y / s}, visible, s);
    setPanOffset({o.x + visible.width / 2 - m_displaySize.width / 2, o.y + visible.height / 2 - m_displaySize.height / 2});
    setZoomLevel(z);
}

EditorViewModel::Camera EditorViewModel::contentFit(Size size) const
{
    const Rect t = grown(contentRect(), kFitMargin);
    const double k = std::min(size.width / t.width(), size.height / t.height());
    const double fitted = fittedSize(size).width;
    // Turns the wanted view scale into a zoom relative to the fitted image: a 1000 wide image
    // fitted to 500 has scale 0.5 at zoom 1, so a wanted scale of 0.4 means zoom 0.8.
    const double z = k * m_displaySize.width / (fitted > 1 ? fitted : 1);
    // Content is fitted, never magnified.
    return {std::min(std::max(z, kMinZoom), 1.0), {t.midX() - m_displaySize.width / 2, t.midY() - m_displaySize.height / 2}};
}

void EditorViewModel::fitContentAtOpen(Size size)
{
    if (m_openedFitToContent)
        return;
    // Only the first call can move the camera; later ones leave the user's view alone.
    m_openedFitToContent = true;
    if (!largerThan(size, 1))
        return;
    const Rect image(0, 0, m_displaySize.width, m_displaySize.height);
    if (grown(image, kResetTolerance).contains(contentRect()))
        return;
    placeCamera(contentFit(size));
}
