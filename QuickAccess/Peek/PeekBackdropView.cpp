#include "QuickAccess/Peek/PeekBackdropView.h"

#include <QMouseEvent>
#include <QPainter>

PeekBackdropView::PeekBackdropView(bool compositor, QImage still)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint | Qt::WindowStaysOnTopHint
                           | Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint),
      m_compositor(compositor),
      m_still(std::move(still))
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_X11DoNotAcceptFocus);
    setFocusPolicy(Qt::NoFocus);
    if (compositor)
        setAttribute(Qt::WA_TranslucentBackground);
}

void PeekBackdropView::paintEvent(QPaintEvent*)
{
    if (m_compositor)
        return;
    QPainter painter(this);
    if (m_still.isNull())
        painter.fillRect(rect(), Qt::black);
    else
        painter.drawImage(rect(), m_still);
}

void PeekBackdropView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton && onRightClick)
        onRightClick();
}
