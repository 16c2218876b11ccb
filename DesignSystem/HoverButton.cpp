/*
 * Eases a highlight value for subclasses to paint from and turns a left press and release into one
 * call of the action. isArmed() gates lighting up, pressing and releasing, while hits() decides
 * whether the release point counts. m_pressed links the two mouse events.
 */
#include "DesignSystem/HoverButton.h"

#include "DesignSystem/Theme.h"

#include <QMouseEvent>
#include <QVariantAnimation>

HoverButton::HoverButton(std::function<void()> action, QWidget* parent)
    : QWidget(parent), m_action(std::move(action)), m_highlightAnimation(new QVariantAnimation(this))
{
    setAttribute(Qt::WA_Hover);
    Theme::Motion::quick().applyTo(*m_highlightAnimation);
    connect(m_highlightAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_highlight = v.toDouble();
        update();
    });
}

bool HoverButton::hits(const QPointF& point) const
{
    return rect().contains(point.toPoint());
}

void HoverButton::setHovering(bool hovering)
{
    // A repeated report of the same state must not restart the easing.
    if (hovering == m_hovering)
        return;
    m_hovering = hovering;
    m_highlightAnimation->stop();
    // Begins at the current highlight, so leaving halfway through fades from there.
    m_highlightAnimation->setStartValue(m_highlight);
    m_highlightAnimation->setEndValue(hovering ? 1.0 : 0.0);
    m_highlightAnimation->start();
}

void HoverButton::enterEvent(QEnterEvent*)
{
    if (isArmed())
        setHovering(true);
}

void HoverButton::leaveEvent(QEvent*)
{
    // Not gated by isArmed(): a button disarmed under the pointer still fades when it leaves.
    setHovering(false);
}

void HoverButton::mousePressEvent(QMouseEvent* event)
{
    m_pressed = isArmed() && event->button() == Qt::LeftButton;
}

void HoverButton::mouseReleaseEvent(QMouseEvent* event)
{
    const bool click = m_pressed && isArmed() && event->button() == Qt::LeftButton && hits(event->position());
    m_pressed = false;
    if (click && m_action)
        m_action(); // may close what holds the button: nothing of it is used afterwards
}
