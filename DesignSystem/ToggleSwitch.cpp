/*
 * Draws a switch whose look depends on one number, m_position, running from 0 for off to 1 for on.
 * The base button handles clicks and the checked state; its toggled signal leads to slide(), which
 * either jumps to the new end or animates m_position towards it. Both the track's colour and the
 * knob's place follow from that number, so they stay in step.
 */
#include "DesignSystem/ToggleSwitch.h"

#include "DesignSystem/Appearance.h"
#include "DesignSystem/ReduceMotion.h"
#include "DesignSystem/Theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace {

// Mixes each channel linearly: t = 0 gives the first colour and t = 1 the second. The result is
// opaque, whatever the inputs' alpha.
QColor blend(const QColor& from, const QColor& to, double t)
{
    return QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * t),
                            float(from.greenF() + (to.greenF() - from.greenF()) * t),
                            float(from.blueF() + (to.blueF() - from.blueF()) * t));
}

} // namespace

ToggleSwitch::ToggleSwitch(QWidget* parent)
    : QAbstractButton(parent), m_reduceMotion(ReduceMotion::enabled()), m_animation(new QVariantAnimation(this))
{
    setCheckable(true);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
    Theme::Motion::quick().applyTo(*m_animation);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_position = value.toDouble();
        update();
    });
    // toggled fires for clicks and setChecked() alike, but only on a real change, so both move the
    // knob.
    connect(this, &QAbstractButton::toggled, this, &ToggleSwitch::slide);
}

void ToggleSwitch::slide(bool on)
{
    const double target = on ? 1.0 : 0.0;
    m_animation->stop();
    // A hidden switch jumps, so it does not start sliding when it is later shown.
    if (m_reduceMotion || !isVisible()) {
        m_position = target;
        update();
        return;
    }
    // Starts from where the knob is now, so flipping back in mid-slide reverses without a jump.
    m_animation->setStartValue(m_position);
    m_animation->setEndValue(target);
    m_animation->start();
}

void ToggleSwitch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(0.45);
    const bool dark = Appearance::isDark();
    const QRectF track(0.5, 0.5, trackWidth - 1, trackHeight - 1);
    const QColor off = dark ? QColor(0x3A, 0x3A, 0x41) : QColor(0xD9, 0xD9, 0xDF);
    painter.setPen(Qt::NoPen);
    painter.setBrush(blend(off, Theme::Colors::accent().resolved(dark), m_position));
    painter.drawRoundedRect(track, track.height() / 2, track.height() / 2);

    if (hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange)) {
        QColor ring = Theme::Colors::accent().resolved(dark);
        ring.setAlphaF(0.45F);
        painter.setPen(QPen(ring, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(track.adjusted(-1, -1, 1, 1), track.height() / 2 + 1, track.height() / 2 + 1);
    }

    constexpr double inset = 2;
    const double knob = trackHeight - 2 * inset;
    // The knob is 16 wide and has 14 to travel: x is 2 when off, 9 halfway and 16 when on.
    const double x = inset + (trackWidth - 2 * inset - knob) * m_position;
    const QRectF knobRect(x, inset, knob, knob);
    // The focus ring may have left its pen set, which would outline the knob.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, dark ? 70 : 40)); // its shadow, a little below
    painter.drawEllipse(knobRect.translated(0, 0.75).adjusted(-0.3, -0.3, 0.3, 0.3));
    painter.setBrush(Qt::white);
    painter.drawEllipse(knobRect);
}
