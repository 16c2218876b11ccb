/*
 * Draws soft shadows from a cache of blurred rounded rectangles. draw() builds a key from whatever
 * changes the pixels, has blurredShape() render a missing entry with a margin of reach() on every
 * side, then places the image under the shape. The cache is shared by all callers and has no lock,
 * so draw() must stay on one thread.
 */
#include "QuickAccess/Cards/CardShadow.h"

#include "Editor/ImageProcessor.h"

#include <QHash>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

// A shadow's radius is the blur's spread; its standard deviation is half of it.
double sigma(const Theme::ShadowStyle& style) { return style.radius / 2; }

// `pad` is the clear margin, in points, that the blur spreads into; too small a margin would cut
// the shadow off in a straight edge.
QImage blurredShape(QSizeF size, double cornerRadius, const Theme::ShadowStyle& style, double dpr, double pad)
{
    const QSize pixels(int(std::ceil((size.width() + 2 * pad) * dpr)), int(std::ceil((size.height() + 2 * pad) * dpr)));
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return image;
    image.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the image is read for blurring.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(dpr, dpr);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(QPointF(pad, pad), size), cornerRadius, cornerRadius);
        p.fillPath(shape, style.color);
    }
    QImage blurred = sigma(style) > 0 ? ImageProcessor::gaussianBlur(image, sigma(style) * dpr) : image;
    blurred.setDevicePixelRatio(dpr);
    return blurred;
}

} // namespace

double CardShadow::reach(const Theme::ShadowStyle& style)
{
    // Three standard deviations hold nearly all of a Gaussian, and one more point is spare: radius
    // 3 gives 1.5, then 4.5 rounded up to 5, so 6.
    return std::ceil(3 * sigma(style)) + 1;
}

Theme::ShadowStyle CardShadow::black(double opacity, double radius, double x, double y)
{
    QColor colour(Qt::black);
    colour.setAlphaF(float(opacity));
    return {colour, radius, x, y};
}

void CardShadow::draw(QPainter& painter, const QRectF& shape, double cornerRadius, const Theme::ShadowStyle& style)
{
    if (shape.isEmpty() || style.color.alpha() == 0)
        return;
    const double dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const double pad = reach(style);
    // The offset is left out of the key because it only moves the finished image; shadows
    // differing in offset alone share one entry.
    const QString key = QStringLiteral("%1|%2|%3|%4|%5|%6")
                            .arg(shape.width(), 0, 'f', 2)
                            .arg(shape.height(), 0, 'f', 2)
                            .arg(cornerRadius, 0, 'f', 2)
                            .arg(style.radius, 0, 'f', 2)
                            .arg(style.color.rgba())
                            .arg(dpr, 0, 'f', 2);
    static QHash<QString, QImage> cache;
    auto it = cache.constFind(key);
    if (it == cache.constEnd()) {
        // Clearing has to come before the insert, or `it` would point into an emptied table.
        if (cache.size() > 96)
            cache.clear(); // sizes come and go with displays; keep the cache small
        it = cache.insert(key, blurredShape(shape.size(), cornerRadius, style, dpr, pad));
    }
    if (it->isNull())
        return;
    painter.drawImage(shape.topLeft() + QPointF(style.x - pad, style.y - pad), *it);
}
