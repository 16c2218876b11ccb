#include "Onboarding/PointerShape.h"

#include "Onboarding/IllustrationLayer.h"

#include <QPainter>
#include <QPen>

#include <array>

namespace {

// On a design box 12.4 wide and 19.3 tall, y down, from the tip round the tail and back up.
constexpr double boxWidth = 12.4, boxHeight = 19.3;
constexpr std::array<QPointF, 7> corners{{
    {0, 0},       // tip
    {0, 16.5},    // lower end of the straight left edge
    {4.2, 12.6},  // notch where the tail leaves the head
    {7.1, 19.3},  // tail, lower left
    {10.1, 18.0}, // tail, lower right
    {7.2, 11.4},  // notch where the tail meets the head
    {12.4, 11.4}, // right corner of the head
}};

} // namespace

QPainterPath PointerShape::path(const QRectF& rect)
{
    QPainterPath arrow;
    const auto place = [&](QPointF p) {
        return QPointF(rect.left() + p.x() * rect.width() / boxWidth, rect.top() + p.y() * rect.height() / boxHeight);
    };
    arrow.moveTo(place(corners[0]));
    for (size_t i = 1; i < corners.size(); ++i)
        arrow.lineTo(place(corners[i]));
    arrow.closeSubpath();
    return arrow;
}

void PointerShape::draw(QPainter& painter, QPointF tip)
{
    constexpr double width = 9, height = 14, rim = 1.7;
    const QPainterPath arrow = path(QRectF(tip, QSizeF(width, height)));
    const double reach = 3 * rim; // the mitred corners stand out past the rim
    IllustrationLayer layer(painter, QRectF(tip, QSizeF(width, height)).adjusted(-reach, -reach, reach, reach));
    QPainter& p = layer.painter();
    p.setRenderHint(QPainter::Antialiasing);
    // The stroke is centred on the outline; the white body covers its inner half.
    QPen pen(QColor(0, 0, 0, 128), rim, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    p.strokePath(arrow, pen);
    p.fillPath(arrow, Qt::white);
    layer.addShadow({QColor(0, 0, 0, 102), 1.8, 0, 0.9});
    layer.composite();
}
