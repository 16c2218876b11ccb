/*
 * Paints a capture scaled to fill its card, from two cached pictures. Each paint() has prepare()
 * renew the sharp copy if the image, size or pixel ratio changed, while the blurred copy waits
 * until something asks for it. fillWithBlur() draws from the same cache at the rectangle paint()
 * last stored, so it has to come after paint() to line up with the face.
 */
#include "QuickAccess/Cards/CardPhotoFace.h"

#include "Capture/Imaging/ImageExtensions.h"
#include "Editor/ImageProcessor.h"
#include "QuickAccess/Cards/CaptureCard.h"
#include "QuickAccess/Cards/CardMaterial.h"

#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

void CardPhotoFace::prepare(const CaptureCard& card, QSizeF size, double dpr)
{
    const QImage& image = card.faceImage();
    // The cache key changes with the image's pixels, so an edited picture is noticed without
    // comparing it.
    if (image.cacheKey() == m_source && size == m_size && dpr == m_dpr)
        return;
    m_source = image.cacheKey();
    m_size = size;
    m_dpr = dpr;
    m_blurred = QImage();
    const QSize pixels(std::max(1, int(std::lround(size.width() * dpr))), std::max(1, int(std::lround(size.height() * dpr))));
    m_sharp = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    if (m_sharp.isNull())
        return;
    m_sharp.fill(Qt::transparent);
    if (!image.isNull()) {
        QPainter p(&m_sharp);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRectF(QPointF(0, 0), QSizeF(pixels)), image, ImageExtensions::fillSource(QSizeF(image.size()), size));
    }
    // Set only after drawing, because the painter above works in raw pixels.
    m_sharp.setDevicePixelRatio(dpr);
}

const QImage& CardPhotoFace::blurred()
{
    if (m_blurred.isNull() && !m_sharp.isNull()) {
        // The blur counts in device pixels: 7 / 2 is 3.5, which at a ratio of 2 becomes 7.
        m_blurred = ImageProcessor::gaussianBlur(m_sharp, blurRadius / 2 * m_dpr);
        m_blurred.setDevicePixelRatio(m_dpr);
    }
    return m_blurred;
}

void CardPhotoFace::paint(QPainter& painter, const QRectF& rect, const CaptureCard& card, double dim, double blur,
                          bool compositor)
{
    const double dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    prepare(card, rect.size(), dpr);
    m_rect = rect;
    painter.save();
    painter.setOpacity(painter.opacity() * (1 - (1 - dimmedOpacity) * std::clamp(dim, 0.0, 1.0)));
    if (card.needsBackdrop) {
        // Behind the see-through parts: the material, darkened.
        painter.fillRect(rect, CardMaterial::overDesktop(compositor));
        painter.fillRect(rect, QColor(0, 0, 0, 56));
    }
    const double b = std::clamp(blur, 0.0, 1.0);
    // The sharp face stays at full strength beneath the blurred one during the fade; fading both
    // would let what lies behind show through midway.
    if (b < 1)
        painter.drawImage(rect.topLeft(), m_sharp);
    if (b > 0) {
        const double base = painter.opacity();
        painter.setOpacity(base * b);
        painter.drawImage(rect.topLeft(), blurred());
        painter.setOpacity(base);
    }
    painter.restore();
    // Drawn after restore(), so dimming does not weaken the veil; at full blur its alpha is 51.
    if (b > 0)
        painter.fillRect(rect, QColor(0, 0, 0, int(std::lround(255 * veil * b))));
}

void CardPhotoFace::fillWithBlur(QPainter& painter, const QPainterPath& shape)
{
    if (m_sharp.isNull())
        return;
    painter.save();
    painter.setClipPath(shape, Qt::IntersectClip);
    painter.drawImage(m_rect.topLeft(), blurred());
    painter.restore();
}
