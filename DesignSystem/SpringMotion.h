#pragma once

namespace Theme {

// A damped spring released from rest at its start: where it is on the way to its target.
struct SpringMotion {
    double mass = 1;
    double stiffness = 100;
    double damping = 10;

    // The remaining displacement at time t (seconds), as a share of the start: 1 at t = 0,
    // settling to 0.
    double displacement(double t) const;

    // Seconds until the displacement stays below a thousandth of the start.
    double settleDuration() const;
};

} // namespace Theme
