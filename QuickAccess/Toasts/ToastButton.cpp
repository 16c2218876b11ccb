/*
 * Draws a titled button as a translucent white capsule on top of HoverButton, which takes the
 * action. The size follows from the title's width in the callout font plus padding, and the
 * constructor applies it at once; the fill gets stronger with highlight().
 */
#include "QuickAccess/Toasts/ToastButton.h"

#include "DesignSystem/Theme.h"

#include <QFontMetrics>
#include <QPainter>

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
    : HoverButton(std::move(action), parent), m_title(title)
{
    setCursor(Qt::ArrowCursor);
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
    // Half the height as the radius turns both ends into half circles.
    const double radius = r.height() / 2;
    painter.setPen(QPen(white(0.14), 1));
    // The fill alpha is 0.10 at highlight 0 and 0.18 at highlight 1.
    painter.setBrush(white(0.10 + 0.08 * highlight()));
    painter.drawRoundedRect(r, radius, radius);
    painter.setPen(white(0.92));
    painter.setFont(Theme::Typography::callout());
    painter.drawText(rect(), Qt::AlignCenter, m_title);
}
