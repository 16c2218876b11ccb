/*
 * Paints the canvas pointers into transparent images and wraps them as cursors whose hot spots are
 * given in points, not pixels. The highlighter and eraser come from glyphs and fall back to
 * simpler cursors when a glyph is missing, while the rotate arrows are drawn from paths. An angle
 * is first rounded to a step, and that step picks the stored rotate cursor or the system resize
 * shape. Drawn cursors live in function-local statics, so they keep the pixel ratio found when
 * they were first made.
 */
#include "Editor/Canvas/CanvasCursors.h"

#include "DesignSystem/Glyphs.h"

#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>
#include <numbers>

namespace CanvasCursors {

namespace {

constexpr double kDegree = std::numbers::pi / 180;

// Nearest multiple of `step` degrees (halves away from zero), brought into [0, modulus).
int bucket(double radians, double step, int modulus)
{
    // With step 10, 0.3 radians is 17.19 degrees, 1.719 steps, which rounds to 2 and gives 20.
    const int n = int(std::round(radians / kDegree / step) * step);
    const int r = n % modulus;
    // The remainder keeps the sign of n, so -10 with modulus 360 stays -10 and needs one turn
    // added to become 350.
    return r < 0 ? r + modulus : r;
}

double pixelRatio() { return qGuiApp ? std::max(1.0, qGuiApp->devicePixelRatio()) : 1.0; }

QImage blank(QSizeF points, double ratio)
{
    // Rounded up so that a fraction of a pixel is not cut off: 23 points at ratio 1.5 are 34.5
    // pixels, so 35.
    QImage image(int(std::ceil(points.width() * ratio)), int(std::ceil(points.height() * ratio)), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    return image;
}

// A glyph with a dark outline 1.5 points wide: the dark glyph stamped eight ways under the
// coloured one. Nothing when the project has no glyph of any of the names.
std::optional<QCursor> glyphCursor(std::initializer_list<const char*> names, double pointSize, const QColor& color, QPointF hotSpotShare)
{
    // The first name the glyph set knows wins, so callers list their preferred glyph first.
    QString name;
    for (const char* candidate : names) {
        if (Glyphs::contains(QLatin1String(candidate))) {
            name = QLatin1String(candidate);
            break;
        }
    }
    if (name.isEmpty())
        return std::nullopt;
    const double ratio = pixelRatio();
    // Leaves 2.5 points on each side of the glyph, room for the 1.5-point outline and its soft
    // edge.
    const QSizeF size(pointSize + 5, pointSize + 5);
    QImage image = blank(size, ratio);
    QPainter painter(&image);
    const QPointF centre(2.5 + pointSize / 2, 2.5 + pointSize / 2);
    const QColor dark = QColor::fromRgbF(0.13f, 0.13f, 0.13f);
    for (int i = 0; i < 8; ++i) {
        const double a = i * 45 * kDegree;
        Glyphs::draw(painter, name, centre + 1.5 * QPointF(std::cos(a), std::sin(a)), pointSize, QFont::DemiBold, dark);
    }
    Glyphs::draw(painter, name, centre, pointSize, QFont::DemiBold, color);
    painter.end();
    // The hot spot is a share of the glyph, moved by the margin: the highlighter's (0.16, 0.74) at
    // size 19 is (5.54, 16.56), rounded to (6, 17).
    const QPointF hot(2.5 + hotSpotShare.x() * pointSize, 2.5 + hotSpotShare.y() * pointSize);
    return QCursor(QPixmap::fromImage(image), int(std::round(hot.x())), int(std::round(hot.y())));
}

QPainterPath rotateArc()
{
    // An arc of radius 7.5 about (-7.5, 0) from -45 to +45 degrees, through the centre.
    QPainterPath arc;
    const QRectF circle(-15, -7.5, 15, 15);
    arc.arcMoveTo(circle, -45);
    arc.arcTo(circle, -45, 90);
    return arc;
}

// One arrowhead, with `mirror` 1 or -1 choosing the end of the arc. The last two corners lie
// evenly about the arc's end at (-2.1967, 5.3033), and the first corner is the tip, further along
// the tangent there.
QPainterPath rotateHead(double mirror)
{
    QPainterPath head;
    head.moveTo(-4.8837, 7.9903 * mirror);
    head.lineTo(0.2782, 7.7782 * mirror);
    head.lineTo(-4.6716, 2.8284 * mirror);
    head.closeSubpath();
    return head;
}

QCursor makeRotate(int degrees)
{
    const double ratio = pixelRatio();
    QImage image = blank(QSizeF(24, 24), ratio);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(12, 12);
    painter.scale(1, -1); // drawn y up, turned counter-clockwise
    painter.rotate(degrees);
    const QPainterPath arc = rotateArc();
    const QPainterPath heads[2] = {rotateHead(1), rotateHead(-1)};
    // All the white goes down before any black; otherwise the white rim of a head would cover the
    // end of the black arc. The widths 4.2 and 2.2 leave a rim of 1 point on both sides.
    painter.strokePath(arc, QPen(Qt::white, 4.2, Qt::SolidLine, Qt::RoundCap));
    for (const QPainterPath& head : heads) {
        painter.strokePath(head, QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.fillPath(head, Qt::white);
    }
    painter.strokePath(arc, QPen(Qt::black, 2.2, Qt::SolidLine, Qt::RoundCap));
    for (const QPainterPath& head : heads)
        painter.fillPath(head, Qt::black);
    painter.end();
    return QCursor(QPixmap::fromImage(image), 12, 12);
}

} // namespace

QCursor highlighter()
{
    static const QCursor cursor =
        glyphCursor({"highlighter"}, 19, QColor(0xFF, 0xDC, 0x2C), QPointF(0.16, 0.74)).value_or(QCursor(Qt::CrossCursor));
    return cursor;
}

QCursor highlighterEraser()
{
    // Falls back to whatever highlighter() gives, which may itself be the cross.
    static const QCursor cursor = glyphCursor({"eraser.line.dashed", "eraser"}, 18, QColor::fromRgbF(0.97f, 0.97f, 0.97f),
                                              QPointF(0.5, 0.5))
                                      .value_or(highlighter());
    return cursor;
}

int rotateStep(double radians) { return bucket(radians, 10, 360); }

QCursor rotate(double radians)
{
    static QHash<int, QCursor> cache; // at most 36
    // Directions that round to the same step share an entry: 356 degrees rounds to 360, which
    // wraps to 0.
    const int step = rotateStep(radians);
    const auto it = cache.constFind(step);
    if (it != cache.constEnd())
        return *it;
    return *cache.insert(step, makeRotate(step));
}

QCursor resize(double axisRadians)
{
    // An axis has no direction, so the modulus is 180: 225 degrees becomes 45, and 170 rounds to
    // 180 and becomes 0, the horizontal default.
    switch (bucket(axisRadians, 45, 180)) {
    case 135:
        return Qt::SizeFDiagCursor; // top-left to bottom-right
    case 90:
        return Qt::SizeVerCursor;
    case 45:
        return Qt::SizeBDiagCursor; // bottom-left to top-right
    default:
        return Qt::SizeHorCursor;
    }
}

} // namespace CanvasCursors
