/*
 * Paints the pointer into a display's grab, going from points that count upwards to pixels that
 * count downwards. The short overload asks the window server for place and shape, uses
 * arrowPointer() when there is no shape, and passes both to the full one. That one checks its
 * input and settles the pixel format before it opens a painter.
 */
#include "Capture/CursorCompositor.h"

#include "Platform/Services.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// Formats QPainter draws into as they are; others are converted once.
bool paintable(QImage::Format format)
{
    switch (format) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
    case QImage::Format_RGBX8888:
    case QImage::Format_RGBA8888:
    case QImage::Format_RGBA8888_Premultiplied:
    case QImage::Format_RGB888:
        return true;
    default:
        return false;
    }
}

} // namespace

bool CursorCompositor::drawPointer(QImage& grab, const Platform::DisplayInfo& screen)
{
    auto server = Platform::services().find<Platform::WindowServer>();
    if (!server)
        return false;
    const std::optional<Platform::Point> location = server->pointerLocation();
    if (!location)
        return false;
    return drawPointer(grab, screen, server->pointerImage().value_or(arrowPointer()), *location);
}

bool CursorCompositor::drawPointer(QImage& grab, const Platform::DisplayInfo& screen, const Platform::PointerImage& pointer,
                                   Platform::Point location)
{
    // Written as !(x > 0) so that NaN is refused too; both values are divisors below.
    if (pointer.image.isNull() || !(pointer.pixelScale > 0) || !(screen.frame.height() > 0) || grab.isNull())
        return false;
    // Pointer sizes in points.
    const double imageWidth = pointer.image.width() / pointer.pixelScale;
    const double imageHeight = pointer.image.height() / pointer.pixelScale;
    const double hotX = pointer.hotSpot.x / pointer.pixelScale;
    const double hotY = pointer.hotSpot.y / pointer.pixelScale;

    if (!paintable(grab.format())) {
        // Converted into a separate image, so a failed conversion leaves the caller's grab as it
        // was.
        QImage converted = grab.convertToFormat(grab.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
        if (converted.isNull())
            return false;
        grab = std::move(converted);
    }
    // One factor for both axes.
    const double k = grab.height() / screen.frame.height();
    // Example: a display 900 points high at origin 0,0 with a grab 1800 pixels high gives k = 2.
    // The 13 by 20 arrow, hot spot 1,1, at point (100, 500) gets x = 99 * 2 = 198 and yUp = (500 -
    // 19) * 2 = 962.
    const double x = (location.x - screen.frame.minX() - hotX) * k;
    // The hot spot counts from the image's top, so imageHeight - hotY is its height above the
    // image's lower edge.
    const double yUp = (location.y - screen.frame.minY() - (imageHeight - hotY)) * k;
    const double w = imageWidth * k;
    const double h = imageHeight * k;

    QPainter painter(&grab);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Flips to the top edge: in the example 1800 - 962 - 40 = 798, which puts the hot spot at 800,
    // the same as (900 - 500) * 2.
    painter.drawImage(QRectF(x, grab.height() - yUp - h, w, h), pointer.image);
    painter.end();
    return true;
}

Platform::PointerImage CursorCompositor::arrowPointer()
{
    // The classic arrow, black with a white rim, its tip one pixel in from the top left.
    QImage image(13, 20, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainterPath arrow;
    arrow.moveTo(1, 1);
    arrow.lineTo(1, 17);
    arrow.lineTo(5, 13);
    arrow.lineTo(8, 19);
    arrow.lineTo(10, 18);
    arrow.lineTo(7, 12);
    arrow.lineTo(12, 12);
    arrow.closeSubpath();
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, 1));
    painter.setBrush(Qt::black);
    painter.drawPath(arrow);
    painter.end();
    // The hot spot is the path's first corner, and scale 1 makes the arrow 13 by 20 points.
    return {image, Platform::Point(1, 1), 1};
}
