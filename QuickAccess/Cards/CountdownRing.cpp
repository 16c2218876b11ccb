/*
 * Keeps a start time and derives the ring's share from the clock it is given, without a timer.
 * layout() must run before fraction() shows anything, since it sets the start, and just the first
 * call with a positive width does so.
 */
#include "QuickAccess/Cards/CountdownRing.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

// NaN is caught first because std::clamp would pass it through.
CountdownRing::CountdownRing(double start, double seconds)
    : m_start(std::isnan(start) ? 0.0 : std::clamp(start, 0.0, 1.0)), m_seconds(std::isnan(seconds) ? 0.0 : seconds)
{
}

double CountdownRing::startFraction(double remaining, double total)
{
    // Written as a negation so that a NaN total gives 0 as well.
    if (!(total > 0) || std::isnan(remaining))
        return 0;
    return std::clamp(remaining / total, 0.0, 1.0);
}

void CountdownRing::layout(double width, double now)
{
    if (m_startedAt || !(width > 0))
        return;
    m_startedAt = now;
}

double CountdownRing::fraction(double now) const
{
    if (!m_startedAt || !(m_seconds > 0) || !(m_start > 0))
        return 0;
    const double elapsed = std::max(0.0, now - *m_startedAt);
    // From a start of 0.5 over 4 s, 0.5 * 0.75 = 0.375 is left after 1 s.
    return m_start * std::max(0.0, 1 - elapsed / m_seconds);
}

bool CountdownRing::isRunning(double now) const
{
    return m_startedAt && m_seconds > 0 && m_start > 0 && now - *m_startedAt < m_seconds;
}

void CountdownRing::paint(QPainter& painter, const QRectF& square, double lineWidth, double fraction)
{
    // Half the stroke lies outside its path, so the path moves in by that much.
    const QRectF inset = square.adjusted(lineWidth / 2, lineWidth / 2, -lineWidth / 2, -lineWidth / 2);
    const double radius = std::max(0.0, std::min(inset.width(), inset.height()) / 2);
    const QRectF circle(inset.center() - QPointF(radius, radius), QSizeF(2 * radius, 2 * radius));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(0, 0, 0, 36), lineWidth, Qt::SolidLine, Qt::FlatCap));
    painter.drawEllipse(circle);
    const double f = std::clamp(fraction, 0.0, 1.0);
    if (f > 0) {
        painter.setPen(QPen(QColor(0, 0, 0, 107), lineWidth, Qt::SolidLine, Qt::RoundCap));
        // Qt counts angles anticlockwise from three o'clock in sixteenths of a degree.
        painter.drawArc(circle, 90 * 16, -int(std::lround(f * 360 * 16)));
    }
    painter.restore();
}
