#include "Editor/AnnotationDrawing.h"

#include <QPainter>
#include <QSemaphore>
#include <QThreadPool>

#include <algorithm>
#include <vector>

namespace AnnotationDrawing {

void drawAllInBands(QImage& target, const QTransform& toTarget, const QList<Annotation>& annotations, double scale,
                    const QImage& blurredFull, const QImage& pixelatedFull, const Platform::Rect& fullRect,
                    const std::optional<Platform::Rect>& shadeRect, const std::optional<QUuid>& excludingTextID)
{
    if (target.isNull())
        return;
    // Bands share the pixels but not a paint engine, so they may be painted at once.
    uchar* const bits = target.bits();
    const qsizetype stride = target.bytesPerLine();
    constexpr int kMinBandHeight = 128;
    QThreadPool* pool = QThreadPool::globalInstance();
    const int bands = std::clamp(std::min(pool->maxThreadCount(), target.height() / kMinBandHeight), 1, 16);
    const auto drawBand = [&](int index) {
        const int top = target.height() * index / bands;
        const int bottom = target.height() * (index + 1) / bands;
        const double ratio = target.devicePixelRatio();
        QImage band(bits + top * stride, target.width(), bottom - top, stride, target.format());
        band.setDevicePixelRatio(ratio);
        QPainter painter(&band);
        // The clip lets each band pass over what lies in the others.
        painter.setClipRect(QRectF(0, 0, band.width() / ratio, band.height() / ratio));
        painter.setTransform(toTarget * QTransform::fromTranslate(0, -top / ratio));
        drawAll(painter, annotations, scale, blurredFull, pixelatedFull, fullRect, shadeRect, excludingTextID);
    };
    QSemaphore done;
    std::vector<int> leftOver{0};
    int started = 0;
    for (int i = 1; i < bands; ++i) {
        if (pool->tryStart([&, i] {
                drawBand(i);
                done.release();
            }))
            ++started;
        else
            leftOver.push_back(i);
    }
    // The caller takes what no free thread took, so waiting here can never starve the pool.
    for (int i : leftOver)
        drawBand(i);
    done.acquire(started);
}

} // namespace AnnotationDrawing
