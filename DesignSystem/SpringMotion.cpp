/*
 * Evaluates the closed-form motion of a damped spring, and finds its settling time by sampling
 * that same function.
 */
#include "DesignSystem/SpringMotion.h"

#include <cmath>

namespace Theme {

double SpringMotion::displacement(double t) const
{
    // With the default values w0 is 10 and zeta is 0.5, so the spring overshoots and swings at wd
    // of about 8.66 radians per second.
    const double w0 = std::sqrt(stiffness / mass);
    const double zeta = damping / (2 * std::sqrt(stiffness * mass));
    if (zeta < 1) {
        const double wd = w0 * std::sqrt(1 - zeta * zeta);
        return std::exp(-zeta * w0 * t) * (std::cos(wd * t) + zeta * w0 / wd * std::sin(wd * t));
    }
    // Critically or over-damped: the critically damped form is close enough for our motions.
    return std::exp(-w0 * t) * (1 + w0 * t);
}

double SpringMotion::settleDuration() const
{
    constexpr double threshold = 1e-3;
    constexpr double step = 1.0 / 600;
    double lastAbove = 0;
    for (double t = 0; t < 10; t += step) {
        // An oscillating spring crosses zero many times, so the first small sample proves nothing;
        // the last large one within ten seconds decides.
        if (std::abs(displacement(t)) >= threshold)
            lastAbove = t;
    }
    return lastAbove + step;
}

} // namespace Theme
