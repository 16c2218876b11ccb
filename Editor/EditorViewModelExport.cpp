// The export of an edit, and crop and rotate, which replace the base image.

#include "Editor/EditorViewModel.h"

#include "Capture/Imaging/ImageExtensions.h"
#include "Editor/AnnotationDrawing.h"
#include "Editor/AnnotationFlattener.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

using Platform::Point;
using Platform::Rect;
using Platform::Size;

namespace {

constexpr int kExportLimit = 20000; // pixels a side

// A band of `over` points at `scale`, whole pixels, no wider than `room` allows. Sized in
// floating point first: a far-flung annotation must not overflow the pixel count.
int band(double over, double scale, int room)
{
    if (!(over > 0.01) || room <= 0)
        return 0;
    return int(std::min(std::ceil(over * scale), double(room)));
}

} // namespace

EditorViewModel::Bands EditorViewModel::exportBands() const
{
    const int w = m_baseImage.width();
    const int h = m_baseImage.height();
    const double s = std::max(0.0001, m_exportScale);
    const Rect content = AnnotationFlattener::contentRect({w / s, h / s}, m_annotations);
    Bands b;
    // The left and bottom bands take the limit first.
    b.left = band(-content.minX(), s, kExportLimit - w);
    b.right = band(content.maxX() - w / s, s, kExportLimit - w - b.left);
    b.bottom = band(-content.minY(), s, kExportLimit - h);
    b.top = band(content.maxY() - h / s, s, kExportLimit - h - b.bottom);
    return b;
}

QSize EditorViewModel::exportPixelSize() const
{
    const Bands b = exportBands();
    return {m_baseImage.width() + b.left + b.right, m_baseImage.height() + b.bottom + b.top};
}

std::optional<QImage> EditorViewModel::flattened() const
{
    // A filter is made only for marks that show it.
    const QImage& blurred = blurredFullFor(m_annotations);
    const QImage& pixelated = pixelatedFullFor(m_annotations);
    const QColor matte = matteColor();
    const int w = m_baseImage.width();
    const int h = m_baseImage.height();
    const Bands b = exportBands();
    const int outW = w + b.left + b.right;
    const int outH = h + b.bottom + b.top;

    QImage out(outW, outH, QImage::Format_ARGB32_Premultiplied);
    if (out.isNull())
        return std::nullopt;
    out.fill(Qt::transparent);
    QPainter painter(&out);
    if (!painter.isActive())
        return std::nullopt;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    AnnotationDrawing::flipToDrawingSpace(painter, outH);
    if (b.left > 0 || b.right > 0 || b.bottom > 0 || b.top > 0) {
        for (const Rect& r : AnnotationFlattener::matteBands({0, 0, double(outW), double(outH)}, {double(b.left), double(b.bottom), double(w), double(h)}))
            painter.fillRect(r.toQRectF(), matte);
    }
    // The base image pixel for pixel, upright; then the annotations with its bottom-left
    // pixel at the origin, the spotlight shade over the bands too.
    painter.save();
    painter.resetTransform();
    painter.drawImage(QRectF(b.left, b.top, w, h), m_baseImage);
    painter.restore();
    painter.translate(b.left, b.bottom);
    const QTransform toOut = painter.worldTransform();
    painter.end();
    // In bands across the pool: each band strokes only what reaches into it.
    AnnotationDrawing::drawAllInBands(out, toOut, m_annotations, m_exportScale, blurred, pixelated, Rect(0, 0, w, h),
                                      Rect(-b.left, -b.bottom, outW, outH), std::nullopt);
    return out;
}

void EditorViewModel::cropImage(const Rect& rect)
{
    const Rect image(0, 0, m_displaySize.width, m_displaySize.height);
    const Rect r = rect.standardized().intersected(image);
    if (r.isNull() || r.width() < 8 || r.height() < 8 || r == image)
        return;
    const double s = m_exportScale;
    const Rect pixels = Rect(r.minX() * s, (m_displaySize.height - r.maxY()) * s, r.width() * s, r.height() * s)
                            .integral()
                            .intersected({0, 0, double(m_baseImage.width()), double(m_baseImage.height())});
    if (pixels.isEmpty() || pixels.width() < 1 || pixels.height() < 1)
        return;
    const QImage cut = m_baseImage.copy(QRectF(pixels.toQRectF()).toRect());
    if (cut.isNull())
        return;

    pushUndo(); // only once the cut has worked
    replaceImage(cut, {cut.width() / s, cut.height() / s}, m_exportScale, m_capturePixelScale,
                 shifted(m_annotations, {-r.minX(), -r.minY()}));
}

void EditorViewModel::applyPendingCrop()
{
    if (!m_cropRect)
        return;
    const Rect pending = *m_cropRect;
    setCropRect(std::nullopt);
    cropImage(pending);
    setTool(EditorTool::select);
}

void EditorViewModel::rotateClockwise()
{
    const auto turned = ImageExtensions::rotated90(m_baseImage, true);
    if (!turned)
        return;
    const double oldWidth = m_displaySize.width;
    pushUndo();

    // (x, y) -> (y, W0 - x) in the y-up annotation space.
    const auto turn = [oldWidth](Point p) { return Point{p.y, oldWidth - p.x}; };
    QList<Annotation> annotations = m_annotations;
    for (Annotation& a : annotations) {
        for (Point& p : a.points)
            p = turn(p);
        if (a.curveControl)
            a.curveControl = turn(*a.curveControl);
        for (Rect& r : a.snappedRects)
            r = Rect(r.minY(), oldWidth - r.maxX(), r.height(), r.width());
        if (a.kind == Annotation::Kind::image && !a.image.isNull())
            a.image = ImageExtensions::rotated90(a.image, true).value_or(a.image);
    }
    replaceImage(*turned, {m_displaySize.height, m_displaySize.width}, m_exportScale, m_capturePixelScale, annotations);
    setCropRect(std::nullopt);
    setSelectedIDs({});
}
