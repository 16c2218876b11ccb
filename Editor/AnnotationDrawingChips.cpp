/*
 * Paints the chip behind a text and, for a bubble, its tail and soft shadow. fillTextChip brings
 * the tail tip into the turned space, gets the tail outline from leaderInk, and lays down the
 * shadow before the tail and chip so that they cover it. Tail outlines and blurred shadows are
 * kept in two static caches, each guarded by its own mutex and keyed by the numbers that shape the
 * result, so any new input to a shape must also enter its key.
 */
#include "Editor/AnnotationDrawing.h"

#include "Editor/ImageProcessor.h"

#include <QCache>
#include <QMutex>
#include <QPainter>
#include <QPainterPathStroker>

#include <cmath>
#include <limits>
#include <optional>

using Platform::Point;
using Platform::Rect;

namespace AnnotationDrawing {

namespace {

double distance(QPointF a, QPointF b) { return std::hypot(a.x() - b.x(), a.y() - b.y()); }

QPointF clampedInto(QPointF p, const Rect& r, double inset)
{
    // The upper bound wins when the inner range is empty.
    return {std::min(std::max(p.x(), r.minX() + inset), r.maxX() - inset),
            std::min(std::max(p.y(), r.minY() + inset), r.maxY() - inset)};
}

QPainterPath outlineOf(const QPainterPath& path, double width)
{
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    stroker.setMiterLimit(10);
    return stroker.createStroke(path);
}

struct Shadow {
    QImage image;
    QPoint origin; // top-left relative to the whole-pixel part of the device translation
};

// Paints the shape into a transparent image just large enough for `area`, then blurs it. An empty
// area or a failed allocation gives a null image, which fillShadow takes as nothing to draw.
Shadow renderShadow(const QPainterPath& devicePath, const QRectF& area, double sigma, const QColor& color)
{
    const QRect pixels = area.toAlignedRect();
    QImage image(pixels.size(), QImage::Format_ARGB32_Premultiplied);
    if (pixels.isEmpty() || image.isNull())
        return {};
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(-pixels.topLeft());
        p.fillPath(devicePath, color);
    }
    return {ImageProcessor::gaussianBlur(image, sigma), pixels.topLeft()};
}

// A soft shadow of `path` (in the painter's current space) whose offset and blur are given in
// that space and converted through the current transform, so they keep their size at any zoom.
// Blurring is the costly part, so a shadow is kept for repaints of the same shape (`shapeKey`)
// at the same zoom; only where it would be huge is it made afresh for the visible part.
void fillShadow(QPainter& painter, const QPainterPath& path, const QString& shapeKey, QPointF offset, double blur, const QColor& color)
{
    constexpr qint64 kMaxCachedPixels = 4'000'000;
    // Shared by every drawing thread: redraws land on whichever pool thread is free.
    static QMutex mutex;
    static QCache<QString, Shadow> cache(16 * 1024 * 1024); // cost: pixels

    const QTransform t = painter.worldTransform();
    // Only the linear part of the transform applies to an offset; the translation must not move
    // it.
    const QPointF deviceOffset(t.m11() * offset.x() + t.m21() * offset.y(), t.m12() * offset.x() + t.m22() * offset.y());
    // Sigma is half the blur times the mean scale of the two axes: a blur of 7.6 at scale 2 gives
    // sigma 7.6 and a margin of 24 pixels, enough for three sigmas of spread.
    const double sigma = blur * (std::hypot(t.m11(), t.m12()) + std::hypot(t.m21(), t.m22())) / 4;
    const double margin = std::ceil(3 * sigma) + 1;
    // Taking out the whole-pixel translation lets a shadow be reused after a pan by whole pixels.
    // A dx of 103.25 leaves 0.25 in the path and in the key, because that fraction changes the
    // antialiasing.
    const QPointF whole(std::floor(t.dx()), std::floor(t.dy()));
    const QPainterPath devicePath = t.map(path).translated(-whole);
    const QRectF area = devicePath.boundingRect().adjusted(-margin, -margin, margin, margin);

    Shadow shadow;
    if (area.width() * area.height() <= kMaxCachedPixels) {
        QString key = shapeKey;
        for (double v : {t.m11(), t.m12(), t.m21(), t.m22(), t.dx() - whole.x(), t.dy() - whole.y(), sigma, double(color.rgba())})
            key += QLatin1Char(',') + QString::number(v, 'g', 17);
        // The entry is copied out under the lock, since an insert from another thread may evict
        // and delete it. Rendering happens outside the lock, so two threads may both make the same
        // shadow, and the later insert replaces the earlier.
        const auto cached = [&]() -> std::optional<Shadow> {
            const QMutexLocker lock(&mutex);
            if (const Shadow* hit = cache.object(key))
                return *hit;
            return std::nullopt;
        }();
        if (cached) {
            shadow = *cached;
        } else {
            shadow = renderShadow(devicePath, area, sigma, color);
            const QMutexLocker lock(&mutex);
            cache.insert(key, new Shadow(shadow), shadow.image.width() * shadow.image.height());
        }
    } else if (const QPaintDevice* device = painter.device()) {
        // The device area is moved into the path's coordinates, then widened by the margin,
        // because shape just outside the view still blurs into it.
        const QRectF visible = QRectF(0, 0, device->width(), device->height()).translated(-whole - deviceOffset);
        shadow = renderShadow(devicePath, area.intersected(visible.adjusted(-margin, -margin, margin, margin)), sigma, color);
    }
    if (shadow.image.isNull())
        return;
    painter.save();
    // The image is already in device pixels, so the current transform must not scale or turn it
    // again.
    painter.setWorldTransform(QTransform());
    painter.drawImage(whole + QPointF(shadow.origin) + deviceOffset, shadow.image);
    painter.restore();
}

} // namespace

// Clamps the point into the rectangle inset by the radius, then steps one radius back toward it,
// which serves straight sides and corners alike. For a 100 by 40 rectangle at the origin with
// radius 10, (102, 46) clamps to (90, 30) and gives (96, 38).
Point nearestPointOnRoundedRect(const Rect& rect, double radius, Point point)
{
    const QPointF p = point.toQPointF();
    const QPointF q = clampedInto(p, rect, radius);
    const double d = distance(p, q);
    if (d > 0.0001)
        return Point::fromQPointF(q + radius * (p - q) / d);
    return point;
}

namespace {

std::optional<QPainterPath> makeLeaderInk(const Rect& chip, Point tipPoint, double fontSize, double cornerRadius)
{
    const QPointF tip = tipPoint.toQPointF();
    const QPointF c(chip.midX(), chip.midY());
    const double D = distance(tip, c);
    if (D <= 1)
        return std::nullopt;
    // At most half the shorter side, so the inner rectangle does not turn inside out; above zero,
    // so the inside test below can still succeed for square corners.
    const double r = std::max(0.01, std::min({cornerRadius, chip.width() / 2, chip.height() / 2}));
    if (chip.contains(tipPoint) && distance(tip, clampedInto(tip, chip, r)) < r)
        return std::nullopt;

    const QPointF u = (tip - c) / D;
    constexpr double kHuge = std::numeric_limits<double>::max();
    // Distances along the ray from the centre to the vertical and horizontal sides; the smaller is
    // where it leaves the box. For a 100 by 40 chip centred on (50, 20) and a tip at (110, 100),
    // they are 83.3 and 25, so the exit is (65, 40). A ray parallel to a side gets a huge value
    // and drops out.
    const double tx = u.x() != 0 ? ((u.x() > 0 ? chip.maxX() : chip.minX()) - c.x()) / u.x() : kHuge;
    const double ty = u.y() != 0 ? ((u.y() > 0 ? chip.maxY() : chip.minY()) - c.y()) / u.y() : kHuge;
    const QPointF exit = c + std::min(tx, ty) * u;
    const QPointF anchor = nearestPointOnRoundedRect(chip, r, Point::fromQPointF(exit)).toQPointF();

    const double L = distance(tip, anchor);
    if (L <= 3)
        return std::nullopt;
    const QPointF v = (tip - anchor) / L;

    const double stemWidth = std::min(6.0, std::max(2.5, 0.18 * fontSize));
    const double k = std::max(12.0, 0.85 * fontSize);
    // The stem starts back inside the chip, level with its centre, so no gap shows at the edge. It
    // ends 0.72 k short of the tip, past the head's base at k, so the two overlap.
    const double back = std::max(0.0, QPointF::dotProduct(anchor - c, v));
    QPainterPath stem;
    stem.moveTo(anchor - back * v);
    stem.lineTo(anchor + std::max(2.0, L - 0.72 * k) * v);

    const QPointF q = tip - k * v;
    const QPointF side = 0.44 * k * QPointF(-v.y(), v.x());
    QPainterPath head;
    head.moveTo(tip);
    head.lineTo(q + side);
    head.lineTo(q - side);
    head.closeSubpath();

    // Adding the head's own round-joined outline softens its three corners and pushes its edges
    // out by 0.35 of the stem width.
    QPainterPath ink = outlineOf(stem, stemWidth).united(head).united(outlineOf(head, 0.7 * stemWidth));
    ink.setFillRule(Qt::WindingFill);
    return ink;
}

} // namespace

std::optional<QPainterPath> leaderInk(const Rect& chip, Point tip, double fontSize, double cornerRadius)
{
    // Path unions are slow and a bubble's tail only changes when it is edited, so repaints
    // reuse the outline.
    static QMutex mutex;
    // An empty optional is stored too, so a tip that yields no tail is not worked out again.
    static QCache<QString, std::optional<QPainterPath>> cache(256);
    QString key;
    for (double v : {chip.minX(), chip.minY(), chip.width(), chip.height(), tip.x, tip.y, fontSize, cornerRadius})
        key += QString::number(v, 'g', 17) + QLatin1Char(',');
    {
        const QMutexLocker lock(&mutex);
        if (const auto* hit = cache.object(key))
            return *hit;
    }
    auto ink = makeLeaderInk(chip, tip, fontSize, cornerRadius);
    const QMutexLocker lock(&mutex);
    cache.insert(key, new std::optional<QPainterPath>(ink));
    return ink;
}

void fillTextChip(QPainter& painter, const Annotation& annotation, const QColor& color)
{
    const double f = annotation.fontSize;
    const bool bubble = annotation.textStyle == Annotation::TextStyle::bubble;
    const Rect box = annotation.textRect();
    const double radius = bubble ? 0.55 * f : 0.3 * f;

    QPainterPath chip;
    chip.addRoundedRect(box.toQRectF(), radius, radius);

    std::optional<QPainterPath> tail;
    if (bubble) {
        Point tip = annotation.bubbleTailTip();
        if (const double theta = annotation.rotation; theta != 0) {
            // The context is already turned about the box centre; bring the tip into it.
            const Point c = annotation.rotationCentre();
            const double dx = tip.x - c.x;
            const double dy = tip.y - c.y;
            // This is a turn by minus theta: at 90 degrees, a tip 10 to the right of the centre
            // becomes one 10 below it, which the painter's rotation carries back.
            tip = {c.x + dx * std::cos(theta) + dy * std::sin(theta), c.y - dx * std::sin(theta) + dy * std::cos(theta)};
        }
        tail = leaderInk(box, tip, f, 0.55 * f);

        QPainterPath combined = chip;
        // Tail and chip overlap, and the winding rule keeps that overlap filled in the shadow.
        combined.setFillRule(Qt::WindingFill);
        if (tail)
            combined.addPath(*tail);
        QString shapeKey;
        for (double v : {box.minX(), box.minY(), box.width(), box.height(), tip.x, tip.y, f})
            shapeKey += QString::number(v, 'g', 17) + QLatin1Char(',');
        // With y up, the negative offset drops the shadow below the bubble. The key can omit the
        // corner radius because it follows from the font size; fillShadow adds the transform and
        // colour.
        fillShadow(painter, combined, shapeKey, QPointF(0, -0.12 * f), 0.38 * f, QColor::fromRgbF(0, 0, 0, 0.3f));
    }
    if (tail)
        painter.fillPath(*tail, color);
    painter.fillPath(chip, color);
}

} // namespace AnnotationDrawing
