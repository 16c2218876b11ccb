/*
 * Fills the bar's background and tells clicks from drags on it. A press records its global
 * position, moves measure the distance from there, and the release counts as a click only if the
 * threshold was never reached.
 */
#include "Editor/Window/EditorBar.h"

#include "DesignSystem/Theme.h"

#include <QLineF>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

EditorBar::EditorBar(Role role, QWidget* parent) : QWidget(parent), m_role(role)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void EditorBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::Colors::toolbar().current());
}

void EditorBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressAt = event->globalPosition();
    m_moving = false;
    m_movingFrom.reset();
    event->accept();
}

void EditorBar::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressAt || !(event->buttons() & Qt::LeftButton))
        return;
    // Measured from the press and not from the last event, so rounding errors do not add up.
    const QPointF delta = event->globalPosition() - *m_pressAt;
    if (m_movingFrom) {
        window()->move(*m_movingFrom + delta.toPoint());
        return;
    }
    if (m_moving || QLineF(QPointF(), delta).length() < dragThreshold)
        return;
    // Set for both roles: on the action bar a drag moves nothing, yet it no longer counts as a
    // click.
    m_moving = true;
    if (m_role != Role::top)
        return;
    // The window manager moves the window from here on; where it cannot, we do.
    QWindow* handle = window()->windowHandle();
    if (!handle || !handle->startSystemMove()) {
        m_movingFrom = window()->pos();
        // Makes up the distance already travelled before the threshold.
        window()->move(*m_movingFrom + delta.toPoint());
    }
}

void EditorBar::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_pressAt)
        return;
    const bool click = !m_moving;
    // The state is cleared before the callback runs, so the callback finds the bar at rest.
    m_pressAt.reset();
    m_movingFrom.reset();
    m_moving = false;
    if (click && onEmptyClick)
        onEmptyClick();
}

void EditorBar::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_role == Role::top && onDoubleClick) {
        // With no press recorded, the release that follows returns early and is not taken for
        // another click.
        m_pressAt.reset();
        onDoubleClick();
        event->accept();
        return;
    }
    mousePressEvent(event);
}
