#include "QuickAccess/Toasts/ToastButton.h"

#include "DesignSystem/Theme.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace {

QColor white(double alpha)
{
    QColor c(Qt::white);
    c.setAlphaF(static_cast<float>(alpha));
    return c;
}

constexpr int padX = 10;
constexpr int padY = 5;

} // namespace

ToastButton::ToastButton(const QString& title, std::function<void()> action, QWidget* parent)
    : QWidget(parent), m_title(title), m_action(std::move(action)), m_highlightAnimation(new QVariantAnimation(this))
{
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::ArrowCursor);
    Theme::Motion::quick().applyTo(*m_highlightAnimation);
    connect(m_highlightAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_highlight = v.toDouble();
        update();
    });
    resize(sizeHint());
}

QSize ToastButton::sizeHint() const
{
    const QFontMetrics metrics(Theme::Typography::callout());
    return {metrics.horizontalAdvance(m_title) + 2 * padX, metrics.height() + 2 * padY};
}

void ToastButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5); // border inside the edge
    const double radius = r.height() / 2;
    painter.setPen(QPen(white(0.14), 1));
    painter.setBrush(white(0.10 + 0.08 * m_highlight));
    painter.drawRoundedRect(r, radius, radius);
    painter.setPen(white(0.92));
    painter.setFont(Theme::Typography::callout());
    painter.drawText(rect(), Qt::AlignCenter, m_title);
}

void ToastButton::setHovering(bool hovering)
{
    if (hovering == m_hovering)
        return;
    m_hovering = hovering;
    m_highlightAnimation->stop();
    m_highlightAnimation->setStartValue(m_highlight);
    m_highlightAnimation->setEndValue(hovering ? 1.0 : 0.0);
    m_highlightAnimation->start();
}

void ToastButton::enterEvent(QEnterEvent*)
{
    setHovering(true);
}

void ToastButton::leaveEvent(QEvent*)
{
    setHovering(false);
}

void ToastButton::mousePressEvent(QMouseEvent* event)
{
    m_pressed = event->button() == Qt::LeftButton;
}

void ToastButton::mouseReleaseEvent(QMouseEvent* event)
{
    const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    if (click && m_action)
        m_action(); // may close the toast: nothing of this button is used afterwards
}
