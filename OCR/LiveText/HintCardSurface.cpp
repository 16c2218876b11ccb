/*
 * Paints a card's shadows, fill and border with the painter it is given. The two blurred shadows
 * are the costly part, so paint() renders them into one cached image and repeats that only when
 * the card's size or the device pixel ratio changes, while fill and border are drawn afresh on
 * each call. The cached image is larger than the card by margin() on each side, so it is drawn
 * that far up and to the left of it.
 */
#include "OCR/LiveText/HintCardSurface.h"

#include "DesignSystem/Theme.h"
#include "Editor/ImageProcessor.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kBackdropBlur = 32;
constexpr double kBackdropDrop = 10;

QPainterPath cardShape(const QRectF& r)
{
    QPainterPath path;
    path.addRoundedRect(r, HintCardSurface::cornerRadius, HintCardSurface::cornerRadius);
    return path;
}

// The blur reaches this far beyond the shape it blurs.
double margin() { return std::max(kBackdropBlur, Theme::Shadow::soft().radius) * 2 + kBackdropDrop; }

QImage blurredShape(QSizeF canvas, double ratio, const QRectF& shape, const QColor& colour, double radius)
{
    QImage layer(QSize(int(std::ceil(canvas.width() * ratio)), int(std::ceil(canvas.height() * ratio))),
                 QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        QPainter p(&layer);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(ratio, ratio);
        p.fillPath(cardShape(shape), colour);
    }
    // The layer is in device pixels, so the radius is scaled too: 32 points at a ratio of 2 are 64
    // pixels. A null result falls back to the unblurred shape.
    const QImage blurred = ImageProcessor::gaussianBlur(layer, radius * ratio);
    return blurred.isNull() ? layer : blurred;
}

} // namespace

void HintCardSurface::paint(QPainter& painter, const QRectF& card)
{
    const double m = margin();
    const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    if (m_shadows.isNull() || m_shadowsFor != card.size() || m_shadowsRatio != ratio) {
        const QSizeF canvas(card.width() + 2 * m, card.height() + 2 * m);
        const QRectF at(m, m, card.width(), card.height());
        const Theme::ShadowStyle& soft = Theme::Shadow::soft();
        const QImage backdrop =
            blurredShape(canvas, ratio, at.translated(0, kBackdropDrop), QColor::fromRgbF(0, 0, 0, 0.5f), kBackdropBlur);
        const QImage shadow = blurredShape(canvas, ratio, at.translated(soft.x, soft.y), soft.color, soft.radius);
        m_shadows = shadow;
        QPainter p(&m_shadows);
        p.drawImage(0, 0, backdrop);
        p.end();
        // Set only after the merge: until then one unit is one pixel in both images, so they line
        // up at 0, 0.
        m_shadows.setDevicePixelRatio(ratio);
        m_shadowsFor = card.size();
        m_shadowsRatio = ratio;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.drawImage(card.topLeft() - QPointF(m, m), m_shadows);
    painter.fillPath(cardShape(card), Theme::Colors::surfaceRaised().current());
    QLinearGradient edge(card.topLeft(), card.bottomLeft());
    edge.setColorAt(0, QColor::fromRgbF(1, 1, 1, 0.14f));
    QColor bottom = Theme::Colors::separator().current();
    bottom.setAlphaF(bottom.alphaF() * 0.5f);
    edge.setColorAt(1, bottom);
    QPen pen(QBrush(edge), 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The pen is centred on its path, so half a point of inset keeps the stroke inside the card:
    // at a width of 320 the path runs from 0.5 to 319.5.
    const QRectF inset = card.adjusted(0.5, 0.5, -0.5, -0.5);
    painter.drawRoundedRect(inset, cornerRadius - 0.5, cornerRadius - 0.5);
    painter.restore();
}
