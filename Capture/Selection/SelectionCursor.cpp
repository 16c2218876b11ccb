/*
 * Draws two pointer pictures and wraps them as cursors with a fixed hot spot. Both shapes go
 * through the same path: the ratio is made valid, a transparent 32-point square is created at that
 * ratio, and a draw function paints it in points. The cursor methods add a cache per shape, while
 * the image methods draw anew on each call.
 */
#include "Capture/Selection/SelectionCursor.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <array>
#include <cmath>

namespace {

constexpr double kSide = 32;
const QColor kInk = QColor::fromRgbF(0.137f, 0.122f, 0.125f);

QColor withAlpha(QColor c, double alpha)
{
    c.setAlphaF(float(alpha));
    return c;
}

// The pictures are laid out y up from their bottom left; the painter runs y down.
QRectF fromBottomLeft(double x, double y, double w, double h) { return {x, kSide - y - h, w, h}; }

QImage blankPicture(double dpr)
{
    // The size is rounded to whole pixels: 32 points at a ratio of 1.25 give 40.
    const int pixels = int(std::lround(kSide * dpr));
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    // Must be set before a painter is opened on the image; from then on the drawing code works in
    // points at whatever ratio.
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    return image;
}

void drawCrosshair(QPainter& p)
{
    // The centre of the ring, which spans x 10 to 21 and y 11 to 22 from the bottom left. Measured
    // from the top, 16.5 becomes 32 − 16.5 = 15.5, so the hot spot has equal coordinates.
    const double cx = 15.5;
    const double cy = 16.5;
    const QRectF ring = fromBottomLeft(10, 11, 11, 11);
    // Four arms around the centre, each starting `gap` or half a point away from it. With a length
    // of 11, the upper arm runs from y 17 to 28.
    const auto bars = [&](double width, double length, double gap) {
        const double half = width / 2;
        return std::array<QRectF, 4>{
            fromBottomLeft(cx - half, cy + 0.5, width, length),       // up
            fromBottomLeft(cx - half, cy - gap - length, width, length), // down
            fromBottomLeft(cx + 0.5, cy - half, length, width),       // right
            fromBottomLeft(cx - gap - length, cy - half, length, width), // left
        };
    };

    p.setBrush(Qt::NoBrush);
    // The white halo goes first, with wider strokes and longer arms than the ink, so that an edge
    // of it stays visible and the crosshair shows on dark content too.
    p.setPen(QPen(withAlpha(Qt::white, 0.22), 2));
    p.drawEllipse(ring);
    p.setPen(Qt::NoPen);
    for (const QRectF& bar : bars(2, 11.5, 0.5))
        p.fillRect(bar, withAlpha(Qt::white, 0.55));

    p.setBrush(withAlpha(kInk, 0.15));
    p.drawEllipse(ring);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(withAlpha(kInk, 0.3), 1));
    p.drawEllipse(ring);
    for (const QRectF& bar : bars(1, 11, 0.5))
        p.fillRect(bar, withAlpha(kInk, 0.72));
}

// A filled camera: body with a viewfinder hump and a ringed lens, 23 × 18 points.
QPainterPath cameraGlyph()
{
    QPainterPath body;
    body.addRoundedRect(QRectF(0, 3.5, 23, 14.5), 3.5, 3.5);
    QPainterPath hump;
    hump.addRoundedRect(QRectF(6.5, 0.5, 10, 5), 1.8, 1.8);
    QPainterPath ring;
    ring.addEllipse(QPointF(11.5, 10.75), 5, 5);
    QPainterPath lens;
    lens.addEllipse(QPointF(11.5, 10.75), 3.3, 3.3);
    // The order matters: the ring is cut out of the body and the smaller lens put back afterwards,
    // which leaves a clear band 1.7 points wide between radii 3.3 and 5.
    return body.united(hump).subtracted(ring).united(lens);
}

void drawCamera(QPainter& p)
{
    const QPainterPath glyph = cameraGlyph();
    const QRectF box = glyph.boundingRect();
    // Centres the glyph by its real bounds, whose top is not at zero. It spans y 0.5 to 18, so the
    // vertical shift is (32 − 17.5) / 2 − 0.5 = 6.75.
    const QPointF origin((kSide - box.width()) / 2 - box.x(), (kSide - box.height()) / 2 - box.y());
    p.setPen(Qt::NoPen);
    // A one-point white outline, then the ink on top.
    p.setOpacity(0.9);
    // Eight copies, each shifted by one point, together form the outline; the centre is skipped
    // because the ink covers it.
    for (int dx = -1; dx <= 1; ++dx) {
        for (int dy = -1; dy <= 1; ++dy) {
            if (dx == 0 && dy == 0)
                continue;
            p.fillPath(glyph.translated(origin + QPointF(dx, dy)), Qt::white);
        }
    }
    p.setOpacity(1);
    p.fillPath(glyph.translated(origin), kInk);
}

template <class Draw>
QImage picture(double dpr, Draw draw)
{
    QImage image = blankPicture(dpr);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    return image;
}

// Zero, negative, infinite and NaN ratios become 1, as they would give an unusable image size or
// cache key.
double validRatio(double dpr) { return dpr > 0 && std::isfinite(dpr) ? dpr : 1; }

template <class Make>
QCursor cached(QHash<qint64, QCursor>& cache, double dpr, Make make)
{
    // Keyed by thousandths, so 1.25 becomes 1250 and ratios that differ only by rounding noise
    // share a cursor.
    const auto key = qint64(std::llround(dpr * 1000));
    auto it = cache.find(key);
    if (it == cache.end())
        it = cache.insert(key, make());
    return *it;
}

} // namespace

QImage SelectionCursor::image(double devicePixelRatio) { return picture(validRatio(devicePixelRatio), drawCrosshair); }

QImage SelectionCursor::cameraImage(double devicePixelRatio)
{
    return picture(validRatio(devicePixelRatio), drawCamera);
}

QCursor SelectionCursor::crosshair(double devicePixelRatio)
{
    // The key holds the ratio alone, so each shape needs a cache of its own.
    static QHash<qint64, QCursor> cache;
    const double dpr = validRatio(devicePixelRatio);
    // The hot spot is whole points; the pixel holding (15.5, 15.5) is the one at 15.
    return cached(cache, dpr, [dpr] { return QCursor(QPixmap::fromImage(image(dpr)), 15, 15); });
}

QCursor SelectionCursor::camera(double devicePixelRatio)
{
    static QHash<qint64, QCursor> cache;
    const double dpr = validRatio(devicePixelRatio);
    return cached(cache, dpr, [dpr] { return QCursor(QPixmap::fromImage(cameraImage(dpr)), 16, 16); });
}
