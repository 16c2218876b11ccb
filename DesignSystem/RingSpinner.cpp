/*
 * Paints a ring and turns its brighter arc with a looping animation that runs only while the
 * widget is shown and motion is allowed. Show events, hide events and setReduceMotion() all go
 * through updateSpinning(), the one place that starts or stops the animation. Each animation tick
 * asks for a repaint, and paintEvent() reads the rotation back through angle().
 */
#include "DesignSystem/RingSpinner.h"

#include "DesignSystem/ReduceMotion.h"

#include <QEvent>
#include <QPainter>
#include <QVariantAnimation>

#include <cmath>

namespace {

constexpr int turnMs = 750;
constexpr double trackOpacity = 0.22;
constexpr double arcFraction = 0.7;

} // namespace

RingSpinner::RingSpinner(const DynamicColor& color, double size, double lineWidth, QWidget* parent)
    : QWidget(parent),
      m_color(color),
      m_size(size),
      m_lineWidth(lineWidth),
      m_reduceMotion(ReduceMotion::enabled()),
      m_rotation(new QVariantAnimation(this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    const int side = static_cast<int>(std::ceil(size));
    setFixedSize(side, side);

    // Doubles make the animation interpolate fractions of a degree; at 750 ms a turn it advances
    // 0.48 degrees each millisecond. A loop count of -1 repeats until stop() is called.
    m_rotation->setStartValue(0.0);
    m_rotation->setEndValue(360.0);
    m_rotation->setDuration(turnMs);
    m_rotation->setLoopCount(-1);
    m_rotation->setEasingCurve(QEasingCurve::Linear);
    connect(m_rotation, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

void RingSpinner::setReduceMotion(bool reduceMotion)
{
    m_reduceMotion = reduceMotion;
    updateSpinning(isVisible());
}

bool RingSpinner::isSpinning() const
{
    return m_rotation->state() == QAbstractAnimation::Running;
}

double RingSpinner::angle() const
{
    // A stopped animation keeps its last value, so rest has to be reported as 0 explicitly.
    return m_rotation->state() == QAbstractAnimation::Stopped ? 0.0 : m_rotation->currentValue().toDouble();
}

QSize RingSpinner::sizeHint() const
{
    return size();
}

bool RingSpinner::event(QEvent* event)
{
    // The colour follows the application's appearance, which Qt does not repaint for when
    // this widget's own palette is set.
    if (event->type() == QEvent::ApplicationPaletteChange)
        update();
    return QWidget::event(event);
}

void RingSpinner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);

    // Inset by half the line so the stroke stays inside the widget, which clips at its edge.
    const double inset = m_lineWidth / 2;
    // With a size of 16 and a line of 2, the ring runs from 1 to 15 and its stroke reaches exactly
    // from 0 to 16.
    const QRectF ring = QRectF(0, 0, m_size, m_size).adjusted(inset, inset, -inset, -inset);
    const QColor color = m_color.current();

    QColor track = color;
    track.setAlphaF(static_cast<float>(color.alphaF() * trackOpacity));
    painter.setPen(QPen(track, m_lineWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    painter.drawEllipse(ring);

    // Rotation works about the origin, so the ring's centre is moved there first and moved back
    // afterwards.
    painter.translate(ring.center());
    painter.rotate(angle());
    painter.translate(-ring.center());
    painter.setPen(QPen(color, m_lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin));
    // Qt counts angles anticlockwise in sixteenths of a degree: a negative span runs clockwise.
    painter.drawArc(ring, 0, -static_cast<int>(std::lround(360.0 * arcFraction * 16)));
}

void RingSpinner::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    updateSpinning(true);
}

void RingSpinner::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    updateSpinning(false);
}

void RingSpinner::updateSpinning(bool shown)
{
    if (shown && !m_reduceMotion) {
        if (m_rotation->state() != QAbstractAnimation::Running)
            m_rotation->start();
    } else if (m_rotation->state() != QAbstractAnimation::Stopped) {
        m_rotation->stop();
        // No more ticks arrive after stop(), so this repaint is what puts the arc back at its rest
        // angle.
        update();
    }
}
