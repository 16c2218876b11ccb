/*
 * Computes an animated number from start, target and the time passed in, with no timer of its own.
 * Setting a target freezes the current value as the new start; value() then follows either the
 * spring, if there is one, or the curve.
 */
#include "QuickAccess/Cards/CardTween.h"

#include <algorithm>
#include <cmath>
#include <numbers>

void CardTween::setTarget(double target, double now, double seconds, QEasingCurve curve)
{
    if (target == m_to && !m_spring)
        return; // already on its way there
    // value() reads the old start, target and motion, so this has to run before any of them is
    // overwritten.
    m_from = value(now);
    m_to = target;
    m_start = now;
    m_seconds = std::max(0.0, seconds);
    m_curve = curve;
    m_spring.reset();
}

void CardTween::springTo(double target, double now, double response, double dampingFraction)
{
    if (target == m_to && m_spring)
        return;
    m_from = value(now);
    m_to = target;
    m_start = now;
    m_spring = spring(response, dampingFraction);
    m_springSettle = m_spring->settleDuration();
    m_seconds = 0;
}

void CardTween::jumpTo(double target)
{
    m_from = m_to = target;
    m_seconds = 0;
    m_spring.reset();
}

double CardTween::value(double now) const
{
    const double t = now - m_start;
    if (m_spring) {
        // Past the settling time the target itself is returned, which ends on the exact number.
        if (t >= m_springSettle)
            return m_to;
        return m_to + (m_from - m_to) * m_spring->displacement(std::max(0.0, t));
    }
    if (m_seconds <= 0 || t >= m_seconds)
        return m_to;
    if (t <= 0)
        return m_from;
    return m_from + (m_to - m_from) * m_curve.valueForProgress(t / m_seconds);
}

bool CardTween::isRunning(double now) const
{
    const double t = now - m_start;
    return m_spring ? t < m_springSettle : (m_seconds > 0 && t < m_seconds);
}

Theme::SpringMotion CardTween::spring(double response, double dampingFraction)
{
    // The floor avoids dividing by zero. With mass 1, a response of 0.5 gives omega 12.57 and
    // stiffness about 158.
    const double omega = 2 * std::numbers::pi / std::max(response, 1e-3);
    return Theme::SpringMotion{1, omega * omega, 2 * dampingFraction * omega};
}
