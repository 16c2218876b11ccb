#pragma once

// The toast's slide: a damped spring (mass 1, stiffness 200, damping 24) from beyond the
// screen's right edge to rest.
class ToastMotion {
public:
    ToastMotion() = delete;

    static constexpr double mass = 1;
    static constexpr double stiffness = 200;
    static constexpr double damping = 24;

    // The spring's remaining displacement at time t (seconds), as a share of where it
    // started: 1 at t = 0, settling to 0.
    static double displacement(double t);

    // Seconds until the displacement stays below a thousandth of the start.
    static double settleDuration();

    // Duration of the slide-out (and of the fade-out with reduce motion).
    static double exitDuration(bool reduceMotion) { return reduceMotion ? 0.15 : 0.26; }
    static constexpr double reducedFadeIn = 0.15;
};
