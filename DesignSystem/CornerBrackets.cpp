/*
 * Strokes four open corner marks over a widget. The path is rebuilt from the current size at each
 * paint, so the marks follow a resize without any stored geometry.
 */
#include "DesignSystem/CornerBrackets.h"

#include <QPainter>

CornerBrackets::CornerBrackets(double length, double inset, const QColor& color, QWidget* parent)
    : QWidget(parent), m_length(length), m_inset(inset), m_color(color)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QPainterPath CornerBrackets::path(double w, double h, double l, double i)
{
    QPainterPath path;
    // Each bracket is one subpath running through its corner, so the pen's miter join makes the
    // corner square; two separate lines would leave a notch there.
    const auto bracket = [&path](QPointF from, QPointF corner, QPointF to) {
        path.moveTo(from);
        path.lineTo(corner);
        path.lineTo(to);
    };
    bracket({i, i + l}, {i, i}, {i + l, i});
    bracket({w - i - l, i}, {w - i, i}, {w - i, i + l});
    bracket({i, h - i - l}, {i, h - i}, {i + l, h - i});
    bracket({w - i - l, h - i}, {w - i, h - i}, {w - i, h - i - l});
    return path;
}

void CornerBrackets::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(m_color, lineWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path(width(), height(), m_length, m_inset));
}
