// The drawing pass. The matte, the image, the annotations and the chip of the edited text are
// kept drawn in a layer at the widget's pixel size; an annotation edit repaints the layer only
// over the old and new ink of what changed, and the screen only there and where the overlays
// were and are. While one mark drawn over all the others changes repaint after repaint (drawn
// or dragged), a second layer holds everything beneath it, and each repaint draws only that
// mark over it. Any change of the view (zoom, pan, size, image) draws the whole layer again,
// in bands across the pool. The overlays (selection, ruler, marquee, crop) are drawn over the
// layer at every paint.

#include "Editor/Canvas/AnnotationCanvasView.h"

#include "Editor/AnnotationDrawing.h"
#include "Editor/AnnotationFlattener.h"
#include "DesignSystem/ColorHex.h"

#include <QHash>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numbers>

using Platform::Point;
using Platform::Rect;
using Platform::Size;

namespace {

// Repaints of more separate rectangles than this take their bounding rectangle instead: each
// one walks every annotation.
constexpr int kMaxDirtyRects = 3;

bool sameAnnotation(const Annotation& a, const Annotation& b)
{
    return a.id == b.id && a.kind == b.kind && a.points == b.points && a.colorHex == b.colorHex && a.lineWidth == b.lineWidth
        && a.text == b.text && a.fontSize == b.fontSize && a.stepNumber == b.stepNumber && a.fillStyle == b.fillStyle
        && a.textStyle == b.textStyle && a.rounded == b.rounded && a.dimLevel == b.dimLevel
        && a.image.cacheKey() == b.image.cacheKey() && a.curveControl == b.curveControl && a.snappedRects == b.snappedRects
        && a.highlightOnDark == b.highlightOnDark && a.rotation == b.rotation && a.wrapCap == b.wrapCap;
}

QRectF roundedRectBox(const Rect& r) { return r.standardized().toQRectF(); }

// The four corner squares of a rectangle, where its rounding lies.
QList<Rect> cornerSquares(const Rect& r, double side)
{
    if (r.isNull())
        return {};
    return {Rect(r.minX(), r.minY(), side, side), Rect(r.maxX() - side, r.minY(), side, side),
            Rect(r.minX(), r.maxY() - side, side, side), Rect(r.maxX() - side, r.maxY() - side, side, side)};
}

} // namespace

AnnotationCanvasView::LayerKey AnnotationCanvasView::currentLayerKey() const
{
    const double ratio = devicePixelRatioF();
    return {QSize(int(std::ceil(width() * ratio)), int(std::ceil(height() * ratio))),
            ratio,
            m_vm.workspace(),
            m_vm.baseImage().cacheKey(),
            m_vm.displaySize(),
            m_vm.matteColor().rgba(),
            m_pinchActive};
}

QRect AnnotationCanvasView::widgetRect(const Rect& content, int margin) const
{
    if (content.isNull())
        return {};
    const QRect r = contentTransform().mapRect(content.standardized().toQRectF()).toAlignedRect();
    return r.adjusted(-margin, -margin, margin, margin).intersected(rect());
}

void AnnotationCanvasView::invalidateLayer()
{
    m_layerValid = false;
    m_layerDirty = {};
    m_layerChanged.clear();
    m_layerChangedElse = false;
    update();
}

void AnnotationCanvasView::markLayerDirty(const Rect& content)
{
    const QRect r = widgetRect(content, 2);
    if (r.isEmpty())
        return;
    m_layerDirty += r;
    update(r);
}

void AnnotationCanvasView::syncLayer()
{
    const QList<Annotation>& now = m_vm.annotations();
    if (!m_layerValid || currentLayerKey() != m_layerKey) {
        m_layerAnnotations = now;
        m_layerContent = AnnotationFlattener::contentRect(m_vm.displaySize(), now);
        m_layerEditingID = m_editingID;
        invalidateLayer();
        return;
    }
    if (m_layerEditingID != m_editingID) {
        m_layerChangedElse = true;
        for (const auto& id : {m_layerEditingID, m_editingID}) {
            if (id) {
                if (const auto a = annotation(*id))
                    markLayerDirty(AnnotationDrawing::inkBounds(*a, 1, imageRect()));
            }
        }
        m_layerEditingID = m_editingID;
    }
    if (now.constData() == m_layerAnnotations.constData() && now.size() == m_layerAnnotations.size())
        return;

    const Rect full = imageRect();
    const QList<Annotation> before = m_layerAnnotations;
    m_layerAnnotations = now;
    const Rect content = AnnotationFlattener::contentRect(m_vm.displaySize(), now);
    // A spotlight's shade lies over the whole content, the bands around the image included.
    const auto changed = [&](const Annotation& a) {
        m_layerChanged.insert(a.id);
        if (a.kind == Annotation::Kind::spotlight) {
            markLayerDirty(m_layerContent.united(content));
            return;
        }
        markLayerDirty(AnnotationDrawing::inkBounds(a, 1, full));
    };
    bool sameOrder = before.size() == now.size();
    for (qsizetype i = 0; sameOrder && i < now.size(); ++i)
        sameOrder = before[i].id == now[i].id;
    if (sameOrder) {
        for (qsizetype i = 0; i < now.size(); ++i) {
            if (!sameAnnotation(before[i], now[i])) {
                changed(before[i]);
                changed(now[i]);
            }
        }
    } else {
        QHash<QUuid, qsizetype> old;
        for (qsizetype i = 0; i < before.size(); ++i)
            old.insert(before[i].id, i);
        qsizetype last = -1;
        QSet<QUuid> kept;
        for (const Annotation& a : now) {
            const auto it = old.constFind(a.id);
            if (it == old.constEnd()) {
                changed(a);
                continue;
            }
            if (*it < last) {
                // A change of stacking order: what lies over what changed anywhere.
                m_layerContent = AnnotationFlattener::contentRect(m_vm.displaySize(), now);
                invalidateLayer();
                return;
            }
            last = *it;
            kept.insert(a.id);
            if (!sameAnnotation(before[*it], a)) {
                changed(before[*it]);
                changed(a);
            }
        }
        for (const Annotation& a : before) {
            if (!kept.contains(a.id))
                changed(a);
        }
    }

    // Bands around the image grow and shrink with annotations that reach out of it; what lies
    // in one of the two content rectangles only, and their rounded corners, change.
    if (content != m_layerContent) {
        m_layerChangedElse = true;
        QRegion was(widgetRect(m_layerContent, 2));
        QRegion is(widgetRect(content, 2));
        const QRegion changedBands = was.xored(is);
        for (const QRect& r : changedBands) {
            m_layerDirty += r;
            update(r);
        }
        const double corner = 7 / viewScale();
        for (const Rect& r : {m_layerContent, content, full}) {
            for (const Rect& square : cornerSquares(r, corner))
                markLayerDirty(square);
        }
        m_layerContent = content;
    }
}

const QImage& AnnotationCanvasView::displayedImage() const
{
    const QImage& base = m_vm.baseImage();
    const double pixelsPerImagePixel = viewScale() * devicePixelRatioF() / std::max(0.0001, m_vm.exportScale());
    // Resampling a large reduction at drawing time skips pixels; a smoothly reduced copy keeps
    // fine lines. While a pinch runs the image is drawn as it is, for speed.
    if (m_pinchActive || pixelsPerImagePixel >= 0.75 || base.isNull())
        return base;
    const QSize target(std::max(1, int(std::lround(base.width() * pixelsPerImagePixel))),
                       std::max(1, int(std::lround(base.height() * pixelsPerImagePixel))));
    const qint64 key = base.cacheKey() ^ (qint64(target.width()) << 40) ^ (qint64(target.height()) << 20);
    if (m_scaledImage.isNull() || m_scaledImageKey != key) {
        m_scaledImage = base.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        m_scaledImageKey = key;
    }
    return m_scaledImage;
}

void AnnotationCanvasView::drawOutsideMatte(QPainter& painter, const Rect& content, const Rect& image) const
{
    if (content == image)
        return;
    const double s = viewScale();
    const double r = 6 / s;
    const double h = 1 / s;
    // The matte reaches a hairline into the image, so no seam shows at the image's edge.
    const Rect inner = image.insetBy(std::min(image.width() / 4, h), std::min(image.height() / 4, h));
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    path.addRoundedRect(roundedRectBox(content), r, r);
    if (!inner.isNull())
        path.addRoundedRect(roundedRectBox(inner), r, r);
    painter.fillPath(path, m_vm.matteColor());
}

void AnnotationCanvasView::paintBackdrop(QPainter& painter, const Rect& content) const
{
    const Rect image = imageRect();
    drawOutsideMatte(painter, content, image);
    const QImage& picture = displayedImage();
    if (picture.isNull() || image.isEmpty())
        return;
    const double r = 6 / viewScale();
    painter.save();
    // The rounded corners need a clip path, which costs far more than a rectangle; a repaint
    // away from the corners takes the rectangle.
    const QRectF visible = painter.hasClipping() ? painter.clipBoundingRect() : image.toQRectF();
    const QList<Rect> corners = cornerSquares(image, r);
    const bool nearCorner = std::any_of(corners.begin(), corners.end(), [&](const Rect& square) { return square.toQRectF().intersects(visible); });
    if (nearCorner) {
        QPainterPath clip;
        clip.addRoundedRect(roundedRectBox(image), r, r);
        painter.setClipPath(clip, Qt::IntersectClip);
    } else {
        painter.setClipRect(image.toQRectF(), Qt::IntersectClip);
    }
    // Upright inside the y-up content space.
    painter.translate(0, image.height());
    painter.scale(1, -1);
    painter.drawImage(QRectF(0, 0, image.width(), image.height()), picture);
    painter.restore();
}

void AnnotationCanvasView::drawEditedChip(QPainter& painter) const
{
    if (!m_editingID)
        return;
    const auto a = annotation(*m_editingID);
    if (!a || !isChip(a->textStyle))
        return;
    painter.save();
    if (a->rotation != 0) {
        const Rect box = a->kind == Annotation::Kind::text ? a->textRect() : a->boundingRect();
        painter.translate(box.midX(), box.midY());
        painter.rotate(a->rotation * 180 / std::numbers::pi);
        painter.translate(-box.midX(), -box.midY());
    }
    AnnotationDrawing::fillTextChip(painter, *a, ColorHex::color(a->colorHex));
    painter.restore();
}

void AnnotationCanvasView::drawLayerInto(QImage& layer, const QList<Annotation>& annotations) const
{
    layer.setDevicePixelRatio(m_layerKey.pixelRatio);
    layer.fill(Qt::transparent);
    const QTransform toLayer = contentTransform();
    const Rect content = m_layerContent;
    {
        QPainter painter(&layer);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        painter.setTransform(toLayer);
        paintBackdrop(painter, content);
    }
    AnnotationDrawing::drawAllInBands(layer, toLayer, annotations, 1, m_vm.blurredFullFor(annotations),
                                      m_vm.pixelatedFullFor(annotations), imageRect(), content, m_layerEditingID);
    {
        QPainter painter(&layer);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setTransform(toLayer);
        drawEditedChip(painter);
    }
}

void AnnotationCanvasView::rebuildLayer()
{
    m_layerKey = currentLayerKey();
    QImage layer(m_layerKey.pixels, QImage::Format_ARGB32_Premultiplied);
    drawLayerInto(layer, m_layerAnnotations);
    m_layer = layer;
    m_layerValid = true;
    m_layerDirty = {};
    m_layerChanged.clear();
    m_layerChangedElse = false;
}

bool AnnotationCanvasView::repaintOverBeneath(const QRegion& region)
{
    using Kind = Annotation::Kind;
    const std::optional<QUuid> lone =
        !m_layerChangedElse && m_layerChanged.size() == 1 ? std::optional(*m_layerChanged.cbegin()) : std::nullopt;
    const bool again = lone && lone == m_lastLoneChange;
    m_lastLoneChange = lone;
    qsizetype at = -1;
    for (qsizetype i = 0; lone && i < m_layerAnnotations.size() && at < 0; ++i)
        at = m_layerAnnotations[i].id == *lone ? i : -1;
    // It must be what drawAll draws last of all: steps go over every other kind in list order,
    // highlights and the spotlight's shade under them, and the edited text's chip over all.
    const auto drawnLast = [&] {
        if (at < 0 || m_layerEditingID)
            return false;
        const Kind kind = m_layerAnnotations[at].kind;
        if (kind == Kind::highlighter || kind == Kind::spotlight)
            return false;
        for (qsizetype i = 0; i < m_layerAnnotations.size(); ++i) {
            const Kind other = m_layerAnnotations[i].kind;
            const bool drawnAfter = other == Kind::step ? (kind != Kind::step || i > at)
                                                        : (kind != Kind::step && i > at && other != Kind::highlighter
                                                           && other != Kind::spotlight);
            if (i != at && drawnAfter)
                return false;
        }
        return true;
    };
    if (!again || !drawnLast()) {
        m_beneath = QImage();
        m_beneathOf.reset();
        m_beneathAnnotations.clear();
        return false;
    }
    const Annotation mark = m_layerAnnotations[at];
    QList<Annotation> others = m_layerAnnotations;
    others.removeAt(at);
    const bool kept = m_beneathOf == lone && m_beneathKey == m_layerKey && m_beneathContent == m_layerContent
        && m_beneathAnnotations.size() == others.size()
        && std::equal(others.cbegin(), others.cend(), m_beneathAnnotations.cbegin(), sameAnnotation);
    if (!kept) {
        m_beneath = QImage(m_layerKey.pixels, QImage::Format_ARGB32_Premultiplied);
        drawLayerInto(m_beneath, others);
        m_beneathOf = lone;
        m_beneathKey = m_layerKey;
        m_beneathContent = m_layerContent;
        m_beneathAnnotations = others;
    }
    const double ratio = m_layer.devicePixelRatio();
    QPainter painter(&m_layer);
    for (const QRect& r : region) {
        painter.save();
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(QRectF(r), m_beneath, QRectF(r.x() * ratio, r.y() * ratio, r.width() * ratio, r.height() * ratio));
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.setClipRect(r);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        painter.setTransform(contentTransform());
        AnnotationDrawing::drawAll(painter, {mark}, 1, m_vm.blurredFullFor({mark}), m_vm.pixelatedFullFor({mark}), imageRect(),
                                   m_layerContent);
        painter.restore();
    }
    return true;
}

void AnnotationCanvasView::repaintLayer(const QRegion& region)
{
    QList<QRect> rects(region.begin(), region.end());
    // Each rectangle walks every annotation; overlapping old and new places are one.
    const QRect bounds = region.boundingRect();
    qint64 area = 0;
    for (const QRect& r : rects)
        area += qint64(r.width()) * r.height();
    if (rects.size() > kMaxDirtyRects || (rects.size() > 1 && area * 10 > qint64(bounds.width()) * bounds.height() * 6))
        rects = {bounds};
    QPainter painter(&m_layer);
    for (const QRect& r : rects) {
        painter.save();
        painter.setClipRect(r);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(r, Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        painter.setTransform(contentTransform());
        paintBackdrop(painter, m_layerContent);
        AnnotationDrawing::drawAll(painter, m_layerAnnotations, 1, m_vm.blurredFullFor(m_layerAnnotations),
                                   m_vm.pixelatedFullFor(m_layerAnnotations), imageRect(), m_layerContent, m_layerEditingID);
        drawEditedChip(painter);
        painter.restore();
    }
}

QRect AnnotationCanvasView::overlayBounds() const
{
    const Rect full = imageRect();
    Rect content = Rect::null();
    const QSet<QUuid>& selected = m_vm.selectedIDs();
    if (!selected.isEmpty()) {
        for (const Annotation& a : m_vm.annotations()) {
            if (!selected.contains(a.id))
                continue;
            content = content.united(AnnotationDrawing::inkBounds(a, 1, full));
            content = content.united(EditorViewModel::visualBounds(a));
            if (a.kind == Annotation::Kind::text && a.textStyle == Annotation::TextStyle::bubble) {
                const Point tip = a.bubbleTailTip();
                content = content.united(Rect(tip.x, tip.y, 0, 0));
            }
        }
        if (const auto frame = m_vm.selectionFrame()) {
            // A turned frame stays within the circle through its corners.
            const double half = std::hypot(frame->width(), frame->height()) / 2;
            content = content.united(Rect(frame->midX() - half, frame->midY() - half, 2 * half, 2 * half));
        }
    }
    if (m_marqueeRect)
        content = content.united(*m_marqueeRect);
    if (const auto ruler = liveRuler())
        content = content.united(AnnotationDrawing::inkBounds(*ruler, 1, full));
    if (m_vm.tool() == EditorTool::crop && m_vm.cropRect()) {
        const double handle = 6 + 6 / viewScale();
        content = content.united(full).united(m_vm.cropRect()->insetBy(-handle, -handle));
    }
    // Handles and their shadows, halos and outlines reach a few view points further.
    return widgetRect(content, 16);
}

void AnnotationCanvasView::redraw()
{
    syncLayer();
    const QRect overlay = overlayBounds();
    if (overlay != m_overlayShown) {
        update(m_overlayShown);
        m_overlayShown = overlay;
    }
    update(overlay);
}

void AnnotationCanvasView::drawMarquee(QPainter& painter) const
{
    if (!m_marqueeRect)
        return;
    const double s = viewScale();
    const QColor blue = QColor(0x00, 0x7A, 0xFF);
    QColor fill = blue;
    fill.setAlphaF(0.1f);
    QColor stroke = blue;
    stroke.setAlphaF(0.7f);
    const QRectF r = m_marqueeRect->standardized().toQRectF();
    painter.fillRect(r, fill);
    painter.setPen(QPen(stroke, 1 / std::max(s, 1.0)));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(r);
}

void AnnotationCanvasView::paintEvent(QPaintEvent* event)
{
    syncLayer();
    if (!m_layerValid || currentLayerKey() != m_layerKey)
        rebuildLayer();
    else if (!m_layerDirty.isEmpty()) {
        if (!repaintOverBeneath(m_layerDirty))
            repaintLayer(m_layerDirty);
        m_layerDirty = {};
        m_layerChanged.clear();
        m_layerChangedElse = false;
    }
    QPainter painter(this);
    const double ratio = m_layer.devicePixelRatio();
    for (const QRect& r : event->region())
        painter.drawImage(QRectF(r), m_layer, QRectF(r.x() * ratio, r.y() * ratio, r.width() * ratio, r.height() * ratio));

    painter.setRenderHint(QPainter::Antialiasing);
    painter.setTransform(contentTransform());
    drawSelectionOverlay(painter);
    drawLiveMeasure(painter);
    drawMarquee(painter);
    drawCropOverlay(painter);
}
