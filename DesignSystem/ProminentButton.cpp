/*
 * Draws the whole button itself, taking only state and click handling from QPushButton. Enter and
 * leave events maintain m_hovering, and fillColor() combines it with the enabled and pressed
 * states to derive the fill from one tint. The focus ring is derived from that tint too.
 */
#include "DesignSystem/ProminentButton.h"

#include "DesignSystem/Theme.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

ProminentButton::ProminentButton(const QString& title, QWidget* parent)
    : QPushButton(title, parent), m_tint(Theme::Colors::accent().light())
{
    setFont(Theme::Typography::headline());
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
}

void ProminentButton::setTint(const QColor& tint)
{
    m_tint = tint;
    update();
}

QColor ProminentButton::fillColor() const
{
    // The order matters: a disabled button may still be hovered, and a pressed one usually is, so
    // hovering is tested last.
    if (!isEnabled())
        return m_tint;
    if (isDown())
        return m_tint.darker(118);
    if (m_hovering)
        return m_tint.lighter(112);
    return m_tint;
}

QSize ProminentButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    // A title 80 wide gives 80 + 2 * 16 = 112. `height` is the class constant 30, which hides
    // QWidget::height(); a tall font raises it to keep 8 spare.
    return {metrics.horizontalAdvance(text()) + 2 * horizontalPadding, std::max(height, metrics.height() + 8)};
}

void ProminentButton::enterEvent(QEnterEvent* event)
{
    m_hovering = true;
    update();
    QPushButton::enterEvent(event);
}

void ProminentButton::leaveEvent(QEvent* event)
{
    m_hovering = false;
    update();
    QPushButton::leaveEvent(event);
}

void ProminentButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(0.45);
    const QRectF shape = QRectF(rect()).adjusted(1, 1, -1, -1);
    QPainterPath path;
    path.addRoundedRect(shape, cornerRadius, cornerRadius);
    painter.fillPath(path, fillColor());
    // A faint light edge along the top, as on a raised control.
    painter.setPen(QPen(QColor(255, 255, 255, 40), 1));
    // Shortened by the corner radius at both ends, so the line does not stick out past the rounded
    // corners.
    painter.drawLine(QPointF(shape.left() + cornerRadius, shape.top() + 0.5), QPointF(shape.right() - cornerRadius, shape.top() + 0.5));
    if (hasFocus() && focusPolicy() != Qt::NoFocus) {
        QColor ring = m_tint.lighter(150);
        ring.setAlpha(200);
        painter.setPen(QPen(ring, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(shape.adjusted(-0.5, -0.5, 0.5, 0.5), cornerRadius + 1, cornerRadius + 1);
    }
    painter.setPen(Qt::white);
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, text());
}
