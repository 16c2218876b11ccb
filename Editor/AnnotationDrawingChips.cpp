#include "Editor/AnnotationDrawing.h"

#include "Editor/ImageProcessor.h"

#include <QPainter>
#include <QPainterPathStroker>

#include <cmath>
#include <limits>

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

// A soft shadow of `path` (in the painter's current space) whose offset and blur are given in
// that space and converted through the current transform, so they keep their size at any zoom.
void fillShadow(QPainter& painter, const QPainterPath& path, QPointF offset, double blur, const QColor& color)
{
    const QTransform t = painter.worldTransform();
    const QPointF deviceOffset = QPointF(t.m21() * offset.y() + t.m11() * offset.x(), t.m22() * offset.y() + t.m12() * offset.x());
    const double deviceBlur = blur * (std::hypot(t.m11(), t.m12()) + std::hypot(t.m21(), t.m22())) / 2;
    const double sigma = deviceBlur / 2;
    const double margin = std::ceil(3 * sigma) + 1;

    const QPainterPath devicePath = t.map(path);
    QRectF area = devicePath.boundingRect().adjusted(-margin, -margin, margin, margin);
    if (const QPaintDevice* device = painter.device()) {
        const QRectF visible = QRectF(0, 0, device->width(), device->height()).adjusted(-margin, -margin, margin, margin);
        area = area.intersected(visible.translated(-deviceOffset));
    }
    const QRect pixels = area.toAlignedRect();
    if (pixels.isEmpty())
        return;

    QImage shadow(pixels.size(), QImage::Format_ARGB32_Premultiplied);
    if (shadow.isNull())
        return;
    shadow.fill(Qt::transparent);
    {
        QPainter p(&shadow);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(-pixels.topLeft());
        p.fillPath(devicePath, color);
    }
    shadow = ImageProcessor::gaussianBlur(shadow, sigma);

    painter.save();
    painter.setWorldTransform(QTransform());
    painter.drawImage(QPointF(pixels.topLeft()) + deviceOffset, shadow);
    painter.restore();
}

} // namespace

Point nearestPointOnRoundedRect(const Rect& rect, double radius, Point point)
{
    const QPointF p = point.toQPointF();
    const QPointF q = clampedInto(p, rect, radius);
    const double d = distance(p, q);
    if (d > 0.0001)
        return Point::fromQPointF(q + radius * (p - q) / d);
    return point;
}

std::optional<QPainterPath> leaderInk(const Rect& chip, Point tipPoint, double fontSize, double cornerRadius)
{
    const QPointF tip = tipPoint.toQPointF();
    const QPointF c(chip.midX(), chip.midY());
    const double D = distance(tip, c);
    if (D <= 1)
        return std::nullopt;
    const double r = std::max(0.01, std::min({cornerRadius, chip.width() / 2, chip.height() / 2}));
    if (chip.contains(tipPoint) && distance(tip, clampedInto(tip, chip, r)) < r)
        return std::nullopt;

    const QPointF u = (tip - c) / D;
    constexpr double kHuge = std::numeric_limits<double>::max();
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

    QPainterPath ink = outlineOf(stem, stemWidth).united(head).united(outlineOf(head, 0.7 * stemWidth));
    ink.setFillRule(Qt::WindingFill);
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
            tip = {c.x + dx * std::cos(theta) + dy * std::sin(theta), c.y - dx * std::sin(theta) + dy * std::cos(theta)};
        }
        tail = leaderInk(box, tip, f, 0.55 * f);

        QPainterPath combined = chip;
        combined.setFillRule(Qt::WindingFill);
        if (tail)
            combined.addPath(*tail);
        fillShadow(painter, combined, QPointF(0, -0.12 * f), 0.38 * f, QColor::fromRgbF(0, 0, 0, 0.3f));
    }
    if (tail)
        painter.fillPath(*tail, color);
    painter.fillPath(chip, color);
}

} // namespace AnnotationDrawing
