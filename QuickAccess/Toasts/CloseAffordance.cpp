/*
 * Draws a round close button that fades in and out. Showing or hiding it switches its pointer
 * input at once, while the opacity follows through the animation, or jumps when motion is reduced.
 */
#include "QuickAccess/Toasts/CloseAffordance.h"

#include "DesignSystem/Glyphs.h"
#include "DesignSystem/Theme.h"

#include <QPainter>
#include <QVariantAnimation>

namespace {

QColor white(double alpha)
{
    QColor c(Qt::white);
    c.setAlphaF(static_cast<float>(alpha));
    return c;
}

constexpr int fadeMs = 140;

} // namespace

CloseAffordance::CloseAffordance(std::function<void()> action, bool reduceMotion, QWidget* parent)
    : HoverButton(std::move(action), parent), m_reduceMotion(reduceMotion), m_fade(new QVariantAnimation(this))
{
    resize(side, side);
    setAttribute(Qt::WA_TransparentForMouseEvents); // inert until shown
    m_fade->setDuration(fadeMs);
    m_fade->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_opacity = v.toDouble();
        update();
    });
}

void CloseAffordance::setVisibleAffordance(bool visible)
{
    // A repeated call must not restart a fade that is already running.
    if (visible == m_visible)
        return;
    m_visible = visible;
    // Input is cut off as soon as hiding starts, so a button that is still fading out takes no
    // clicks.
    setAttribute(Qt::WA_TransparentForMouseEvents, !visible);
    if (!visible)
        setHovering(false);
    m_fade->stop();
    if (m_reduceMotion) {
        m_opacity = visible ? 1 : 0;
        update();
        return;
    }
    // Starting from the current opacity avoids a jump when the direction changes midway: hidden at
    // 0.4, it fades from 0.4 to 0.
    m_fade->setStartValue(m_opacity);
    m_fade->setEndValue(visible ? 1.0 : 0.0);
    m_fade->start();
}

void CloseAffordance::paintEvent(QPaintEvent*)
{
    if (m_opacity <= 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(m_opacity);
    const QRectF circle = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
    painter.setPen(QPen(white(0.14), 0.5));
    painter.setBrush(white(0.18 + 0.12 * highlight()));
    painter.drawEllipse(circle);
    Glyphs::draw(painter, QStringLiteral("xmark"), QRectF(rect()).center(), 9, QFont::Bold, white(0.92));
}

bool CloseAffordance::hits(const QPointF& point) const
{
    const QPointF d = point - QRectF(rect()).center();
    // Compares squared distances with a radius of 10: (3, 3) is inside with 98 against 100, while
    // (2, 2) is outside with 128.
    return d.x() * d.x() + d.y() * d.y() <= (side / 2.0) * (side / 2.0);
}
