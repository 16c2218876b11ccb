/*
 * Paints a button as a swatch: a bordered plate that follows the light or dark appearance, with
 * the current colour inset on top. Setting a colour only stores it and schedules the repaint that
 * shows it.
 */
#include "Settings/Pages/ColorWell.h"

#include "DesignSystem/Appearance.h"
#include "DesignSystem/Theme.h"

#include <QPainter>

ColorWell::ColorWell(QWidget* parent) : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setFixedSize(sizeHint());
}

void ColorWell::setColor(const QColor& color)
{
    m_color = color;
    update();
}

void ColorWell::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool dark = Appearance::isDark();
    // The half-pixel inset centres the 1-pixel border on whole pixels, so it stays crisp and
    // inside the widget.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(Theme::Colors::separator().resolved(dark), 1));
    painter.setBrush(dark ? QColor(0x2E, 0x2E, 0x34) : QColor(Qt::white));
    painter.drawRoundedRect(frame, 6, 6);
    painter.setPen(QPen(QColor(0, 0, 0, 40), 1));
    painter.setBrush(m_color);
    painter.drawRoundedRect(frame.adjusted(3.5, 3.5, -3.5, -3.5), 3.5, 3.5);
}
