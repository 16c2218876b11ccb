/*
 * Draws an icon on a tinted tile and, for a badge that shows the ring, plays a short bounce of the
 * icon while a ring spreads and fades. The first show starts a delay, after which both animations
 * run together. They only write a progress or scale value and ask for a repaint; paintEvent turns
 * those values into the picture.
 */
#include "QuickAccess/Toasts/ResultBadge.h"

#include "DesignSystem/Glyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVariantAnimation>

namespace {

constexpr int ringMs = 500;
constexpr int bounceMs = 360;

} // namespace

ResultBadge::ResultBadge(const QString& icon, const QColor& tint, bool copied, bool reduceMotion, QWidget* parent)
    : QWidget(parent),
      m_icon(icon),
      m_tint(tint),
      m_copied(copied),
      m_reduceMotion(reduceMotion),
      m_ring(new QVariantAnimation(this)),
      m_bounceAnimation(new QVariantAnimation(this))
{
    // The margin around the tile gives the ring room to grow, since a widget cannot paint outside
    // its own rectangle.
    setFixedSize(side + 2 * margin, side + 2 * margin);
    setAttribute(Qt::WA_TransparentForMouseEvents); // the ring never takes clicks
    m_ring->setDuration(ringMs);
    m_ring->setEasingCurve(QEasingCurve::OutCubic);
    m_ring->setStartValue(0.0);
    m_ring->setEndValue(1.0);
    connect(m_ring, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_ringProgress = v.toDouble();
        update();
    });
    m_bounceAnimation->setDuration(bounceMs);
    m_bounceAnimation->setStartValue(1.0);
    // Over 360 ms the icon peaks at 1.2 after 126 ms, dips to 0.95 at 252 ms and settles at its
    // normal size.
    m_bounceAnimation->setKeyValueAt(0.35, 1.2);
    m_bounceAnimation->setKeyValueAt(0.7, 0.95);
    m_bounceAnimation->setEndValue(1.0);
    connect(m_bounceAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_symbolScale = v.toDouble();
        update();
    });
}

void ResultBadge::setAppearance(const QString& icon, const QColor& tint, bool copied)
{
    m_icon = icon;
    m_tint = tint;
    m_copied = copied;
    update();
}

QRectF ResultBadge::badgeRect() const
{
    return {double(margin), double(margin), double(side), double(side)};
}

void ResultBadge::showEvent(QShowEvent*)
{
    // Qt sends a show event each time the widget is shown again, and the sequence must not replay.
    // The flag is set even when there is no ring, so a later show does not start it either.
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    if (!showsRing())
        return;
    // Not cancelled when the toast goes: the timer dies with the badge.
    QTimer::singleShot(ringDelayMs, this, [this] { playCopiedSequence(); });
}

void ResultBadge::playCopiedSequence()
{
    m_bounce = true;
    m_bounceAnimation->start();
    m_ringOut = true;
    m_ring->start();
}

void ResultBadge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF badge = badgeRect();
    QPainterPath tile;
    tile.addRoundedRect(badge, 10, 10);
    painter.fillPath(tile, m_tint);

    painter.save();
    // The origin moves to the tile's centre before scaling, so the icon grows in place instead of
    // sliding away from the corner.
    painter.translate(badge.center());
    painter.scale(m_symbolScale, m_symbolScale);
    Glyphs::draw(painter, m_icon, QPointF(0, 0), 18, QFont::DemiBold, Qt::white);
    painter.restore();

    if (showsRing()) {
        // Halfway through, at 0.5, the scale is 1.21 and the opacity 0.3. At 1 the opacity reaches
        // 0 and the ring is no longer drawn.
        const double scale = 0.92 + (1.5 - 0.92) * m_ringProgress;
        const double opacity = 0.6 * (1 - m_ringProgress);
        if (opacity > 0) {
            painter.save();
            painter.translate(badge.center());
            painter.scale(scale, scale);
            painter.setOpacity(opacity);
            painter.setPen(QPen(m_tint, 2));
            painter.setBrush(Qt::NoBrush);
            // The inset of 1 is half the pen width, so before scaling the stroke's outer edge
            // meets the tile's edge.
            const QRectF ring(-side / 2.0 + 1, -side / 2.0 + 1, side - 2, side - 2); // stroked inside
            painter.drawRoundedRect(ring, 13, 13);
            painter.restore();
        }
    }
}
