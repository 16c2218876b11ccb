/*
 * Draws a flat text button entirely by itself, without the platform style. sizeHint() and
 * paintEvent() share titleFont(), so the measured width fits the drawn text, and the fill comes
 * from background() according to the pressed state.
 */
#include "Editor/Window/EditorActionButton.h"

#include "DesignSystem/Theme.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

EditorActionButton::EditorActionButton(const QString& title, bool prominent, QWidget* parent)
    : QAbstractButton(parent), m_prominent(prominent)
{
    setText(title);
    setFocusPolicy(Qt::NoFocus);
    setFixedHeight(28);
    // The fill depends on isDown(), so both edges of a press ask for a repaint; qOverload picks
    // the update() without arguments.
    connect(this, &QAbstractButton::pressed, this, qOverload<>(&QWidget::update));
    connect(this, &QAbstractButton::released, this, qOverload<>(&QWidget::update));
}

QColor EditorActionButton::background(bool prominent, bool pressed)
{
    // The alpha set below replaces the theme colour's own.
    QColor c = prominent ? Theme::Colors::accent().current() : Theme::Colors::textPrimary().current();
    if (prominent)
        c.setAlphaF(pressed ? 0.82 : 1);
    else
        c.setAlphaF(pressed ? 0.18 : 0.1);
    return c;
}

QFont EditorActionButton::titleFont() const
{
    QFont f = Theme::Typography::body();
    f.setPixelSize(13);
    f.setWeight(m_prominent ? QFont::DemiBold : QFont::Medium);
    return f;
}

QSize EditorActionButton::sizeHint() const
{
    // Rounded up so the text is not cut, plus 12 on each side: 50.3 gives 51 + 24 = 75.
    return {int(std::ceil(QFontMetricsF(titleFont()).horizontalAdvance(text()))) + 24, 28};
}

void EditorActionButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Multiplies with the fill's alpha: a disabled plain button fills at 0.4 × 0.1 = 0.04.
    painter.setOpacity(isEnabled() ? 1 : 0.4);
    painter.setPen(Qt::NoPen);
    painter.setBrush(background(m_prominent, isDown()));
    painter.drawRoundedRect(QRectF(rect()), 6, 6);
    painter.setPen(m_prominent ? QColor(Qt::white) : Theme::Colors::textPrimary().current());
    painter.setFont(titleFont());
    painter.drawText(rect(), Qt::AlignCenter, text());
}
