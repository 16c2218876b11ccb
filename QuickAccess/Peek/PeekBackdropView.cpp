/*
 * Covers a display for the peek, painting only when there is no compositor, and reports right
 * clicks.
 */
#include "QuickAccess/Peek/PeekBackdropView.h"

#include <QMouseEvent>
#include <QPainter>

PeekBackdropView::PeekBackdropView(Platform::WindowRoles& roles, QImage still)
    : FloatingPanel(roles, Kind::overlay), m_still(std::move(still))
{
}

void PeekBackdropView::paintEvent(QPaintEvent*)
{
    if (hasCompositor())
        return;
    QPainter painter(this);
    // No still could be taken, so the display goes black.
    if (m_still.isNull())
        painter.fillRect(rect(), Qt::black);
    else
        painter.drawImage(rect(), m_still);
}

void PeekBackdropView::mousePressEvent(QMouseEvent* event)
{
    // The base handler is not called: it would ignore the event and pass it on.
    if (event->button() == Qt::RightButton && onRightClick)
        onRightClick();
}
