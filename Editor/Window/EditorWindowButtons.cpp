/*
 * Draws the three round window buttons and turns a full left click on one into the triggered
 * signal, leaving the action to the receiver. Painting and hit testing both take their positions
 * from buttonRect, so they stay in step. Hover handlers track whether the pointer is inside the
 * strip and which button it is over, and repaint from that.
 */
#include "Editor/Window/EditorWindowButtons.h"

#include "DesignSystem/Glyphs.h"
#include "DesignSystem/Theme.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

// The drawing order from left to right; a button's index here sets its position.
constexpr EditorWindowButtons::Button order[] = {EditorWindowButtons::Button::close, EditorWindowButtons::Button::minimize,
                                                 EditorWindowButtons::Button::maximize};
// A little room around the circles, so a press at their edge still lands.
constexpr double pad = 4;

QString glyph(EditorWindowButtons::Button button)
{
    switch (button) {
    case EditorWindowButtons::Button::close:
        return QStringLiteral("xmark");
    case EditorWindowButtons::Button::minimize:
        return QStringLiteral("minus");
    case EditorWindowButtons::Button::maximize:
        return QStringLiteral("plus");
    }
    return {};
}

} // namespace

EditorWindowButtons::EditorWindowButtons(QWidget* window) : QWidget(window)
{
    // Without tracking, moves would arrive only while a mouse button is held, and the hover
    // highlight would not follow the pointer.
    setMouseTracking(true);
    setCursor(Qt::ArrowCursor);
    resize(int(pad * 2 + diameter * 3 + spacing * 2), int(pad * 2 + diameter));
    align();
}

void EditorWindowButtons::align()
{
    // Subtracting the padding puts the first circle, not the widget's edge, at the leading offset.
    move(int(leading - pad), int(centreY - diameter / 2 - pad));
    raise();
}

QRectF EditorWindowButtons::buttonRect(Button button) const
{
    int index = 0;
    // The search has no end check, so a new Button value must also be added to order.
    while (order[index] != button)
        ++index;
    return {pad + index * (diameter + spacing), pad, diameter, diameter};
}

std::optional<EditorWindowButtons::Button> EditorWindowButtons::buttonAt(QPointF point) const
{
    for (const Button b : order) {
        // Half the gap on either side makes neighbouring areas meet, so no point between two
        // circles is dead.
        if (buttonRect(b).adjusted(-spacing / 2, -pad, spacing / 2, pad).contains(point))
            return b;
    }
    return std::nullopt;
}

void EditorWindowButtons::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool active = window()->isActiveWindow();
    for (const Button b : order) {
        const QRectF r = buttonRect(b);
        QColor fill = Theme::Colors::textSecondary().current();
        fill.setAlphaF(active || m_hovered ? 0.45 : 0.25);
        // Close is tested first because it turns red under the pointer, while the others only
        // become more opaque.
        if (b == Button::close && m_under == Button::close)
            fill = QColor(0xE5, 0x48, 0x4D);
        else if (m_under == b)
            fill.setAlphaF(0.7);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawEllipse(r);
        // Symbols appear on all three buttons as soon as the pointer is anywhere in the strip.
        if (m_hovered) {
            const QColor ink = b == Button::close && m_under == Button::close ? QColor(Qt::white)
                                                                               : Theme::Colors::textPrimary().current();
            Glyphs::draw(painter, glyph(b), r.center(), 8, QFont::Bold, ink);
        }
    }
}

void EditorWindowButtons::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    m_under = buttonAt(event->position());
    update();
}

void EditorWindowButtons::leaveEvent(QEvent*)
{
    m_hovered = false;
    m_under.reset();
    update();
}

void EditorWindowButtons::mouseMoveEvent(QMouseEvent* event)
{
    const auto under = buttonAt(event->position());
    if (under != m_under) {
        m_under = under;
        update();
    }
}

void EditorWindowButtons::mousePressEvent(QMouseEvent* event)
{
    // A press with another mouse button clears the remembered one, which cancels a click in
    // progress.
    m_pressed = event->button() == Qt::LeftButton ? buttonAt(event->position()) : std::nullopt;
    event->accept();
}

void EditorWindowButtons::mouseReleaseEvent(QMouseEvent* event)
{
    // Copied and cleared before the signal, so the receiver finds no press pending.
    const auto pressed = m_pressed;
    m_pressed.reset();
    // Releasing on a different button, or outside them, triggers nothing.
    if (pressed && event->button() == Qt::LeftButton && buttonAt(event->position()) == pressed)
        emit triggered(*pressed);
    event->accept();
}

// A double click on a button is a second press, never the top bar's maximise.
void EditorWindowButtons::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }
