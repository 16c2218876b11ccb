/*
 * Paints an accent tile with a white symbol whose opacity is driven by an endless animation.
 * Showing the widget starts the animation unless motion is reduced, and hiding it stops it, so it
 * asks for no repaints while out of sight. Each step stores the opacity for the next paint.
 */
#include "QuickAccess/Toasts/ScanningBadge.h"

#include "DesignSystem/Glyphs.h"
#include "DesignSystem/Theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace {

constexpr int pulseMs = 1100;
constexpr double pulseLow = 0.35;

} // namespace

ScanningBadge::ScanningBadge(bool reduceMotion, QWidget* parent)
    : QWidget(parent), m_reduceMotion(reduceMotion), m_pulse(new QVariantAnimation(this))
{
    setFixedSize(side, side);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_pulse->setDuration(pulseMs);
    m_pulse->setLoopCount(-1);
    m_pulse->setStartValue(1.0);
    // One loop of 1100 ms goes from 1.0 down to 0.35 and back, so the repeat joins without a jump.
    m_pulse->setKeyValueAt(0.5, pulseLow);
    m_pulse->setEndValue(1.0);
    m_pulse->setEasingCurve(QEasingCurve::InOutSine);
    connect(m_pulse, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_symbolOpacity = v.toDouble();
        update();
    });
}

bool ScanningBadge::isPulsing() const
{
    return m_pulse->state() == QAbstractAnimation::Running;
}

void ScanningBadge::showEvent(QShowEvent*)
{
    if (!m_reduceMotion)
        m_pulse->start();
}

void ScanningBadge::hideEvent(QHideEvent*)
{
    m_pulse->stop();
    // Stopping leaves the last opacity in place; without this reset the badge could come back half
    // faded.
    m_symbolOpacity = 1;
}

void ScanningBadge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath tile;
    tile.addRoundedRect(QRectF(rect()), 10, 10);
    painter.fillPath(tile, Theme::Colors::accent().current());
    painter.setOpacity(m_symbolOpacity);
    Glyphs::draw(painter, QStringLiteral("text.viewfinder"), QRectF(rect()).center(), 18, QFont::DemiBold, Qt::white);
}
