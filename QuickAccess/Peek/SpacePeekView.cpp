/*
 * Paints one peek at a time from a copy of its content and turns a left click into a dismissal.
 * The constructor starts a single animation whose value, kept in m_shown, drives scrim strength,
 * opacity, offset and scale together. paintEvent lays the scrim first, then draws shadows, image,
 * border and hint in one transformed, faded space. imageRect holds the resting place, and both
 * painting and callers measure from it.
 */
#include "QuickAccess/Peek/SpacePeekView.h"

#include "DesignSystem/Theme.h"
#include "QuickAccess/Cards/CardShadow.h"
#include "QuickAccess/Peek/PeekHint.h"
#include "QuickAccess/Peek/PeekLayout.h"
#include "QuickAccess/Peek/PeekScrim.h"

#include <QEasingCurve>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <cmath>

namespace {

constexpr int entranceMs = 300;

} // namespace

SpacePeekView::SpacePeekView(const SpacePeekContent& content, std::optional<QString> hint, bool reduceMotion,
                             bool compositor, std::function<void()> onDismiss, QWidget* parent)
    : QWidget(parent),
      m_content(content),
      m_hint(std::move(hint)),
      m_compositor(compositor),
      m_onDismiss(std::move(onDismiss)),
      m_entrance(new QVariantAnimation(this))
{
    setAttribute(Qt::WA_NoSystemBackground);
    m_entrance->setStartValue(0.0);
    m_entrance->setEndValue(1.0);
    m_entrance->setDuration(entranceMs);
    m_entrance->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_entrance, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_shown = v.toDouble();
        update();
    });
    // With reduced motion the animation is never started, so the first paint already shows the
    // final state.
    if (reduceMotion)
        m_shown = 1;
    else
        m_entrance->start();
}

// The entrance is left alone: a swap halfway through carries on from the current m_shown, and a
// later one appears at full strength.
void SpacePeekView::setContent(const SpacePeekContent& content, std::optional<QString> hint)
{
    m_content = content;
    m_hint = std::move(hint);
    update();
}

QRectF SpacePeekView::imageRect() const
{
    const PeekLayout layout(size(), m_content.safeRect, m_content.avoidRect, m_content.naturalSize,
                            m_hint ? hintChrome : 0);
    // With a hint 20 points high the column grows by 12 + 20 = 32, so the image's top moves up by
    // 16.
    const double hintHeight = m_hint ? hintSpacing + PeekHint(*m_hint).size().height() : 0;
    const QSizeF s = layout.size;
    // The column (image, then the hint) is centred on the layout's centre.
    const double top = layout.center.y() - (s.height() + hintHeight) / 2;
    return QRectF(layout.center.x() - s.width() / 2, top, s.width(), s.height());
}

void SpacePeekView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Without lit rectangles of its own, the content has its avoidRect lit instead.
    const QList<QRectF> lit = m_content.litRects.isEmpty() ? QList<QRectF>{m_content.avoidRect} : m_content.litRects;
    PeekScrim(size(), lit).paint(painter, m_shown);

    const QRectF image = imageRect();
    if (image.isEmpty())
        return;
    // The entrance: from 8 points towards the source, at 0.98 of the size, faded.
    const QPointF d = m_content.avoidRect.center() - image.center();
    // At least 1, so coinciding centres give no offset rather than a division by zero. Halfway in,
    // the offset is 4 points and the scale 0.99.
    const double length = std::max(std::hypot(d.x(), d.y()), 1.0);
    const QPointF offset = d / length * entranceStep * (1 - m_shown);
    const double scale = 0.98 + 0.02 * m_shown;
    painter.setOpacity(m_shown);
    painter.translate(image.center() + offset);
    painter.scale(scale, scale);
    painter.translate(-image.center());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    CardShadow::draw(painter, image, imageRadius, Theme::Shadow::liftedPool());
    CardShadow::draw(painter, image, imageRadius, Theme::Shadow::liftedEdge());
    QPainterPath shape;
    shape.addRoundedRect(image, imageRadius, imageRadius);
    // The rounded clip is undone before the border and the hint, which lies below the image and
    // would otherwise be cut away.
    painter.save();
    painter.setClipPath(shape);
    painter.drawImage(image, m_content.image);
    painter.restore();
    painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.16f), 1));
    painter.setBrush(Qt::NoBrush);
    // Half a point inwards keeps the 1-point stroke inside the image's edge.
    painter.drawRoundedRect(image.adjusted(0.5, 0.5, -0.5, -0.5), imageRadius - 0.5, imageRadius - 0.5);
    if (m_hint)
        PeekHint(*m_hint).paint(painter, QPointF(image.center().x(), image.bottom() + hintSpacing), m_compositor);
}

void SpacePeekView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore(); // the backdrop answers the right button
        return;
    }
    m_pressed = true;
}

void SpacePeekView::mouseReleaseEvent(QMouseEvent* event)
{
    // A release counts after a left press on this view, so letting go of a button pressed
    // elsewhere dismisses nothing. Another button's release leaves m_pressed as it is.
    if (event->button() != Qt::LeftButton || !std::exchange(m_pressed, false)) {
        event->ignore();
        return;
    }
    if (m_onDismiss)
        m_onDismiss();
}
