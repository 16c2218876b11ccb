#pragma once

#include "DesignSystem/SpringMotion.h"

#include <QEasingCurve>

#include <optional>

// One animated number of a card view, read from the card clock whenever the view paints: it
// eases (or springs) from where it is towards a target. Retargeting mid-way starts from the
// value shown at that moment, so a reversed hover never jumps.
class CardTween {
public:
    explicit CardTween(double value = 0) : m_from(value), m_to(value) {}

    // Moves towards `target` from `now` over `seconds` on `curve`; 0 seconds jumps there.
    void setTarget(double target, double now, double seconds, QEasingCurve curve = QEasingCurve::OutCubic);
    // Springs towards `target` (a response and damping fraction as designers give them).
    void springTo(double target, double now, double response, double dampingFraction);
    void jumpTo(double target);

    double value(double now) const;
    double target() const { return m_to; }
    bool isRunning(double now) const;

    // The spring of a response in seconds and a damping fraction (1 is critically damped).
    static Theme::SpringMotion spring(double response, double dampingFraction);

private:
    double m_from;
    double m_to;
    double m_start = 0;
    double m_seconds = 0;
    QEasingCurve m_curve{QEasingCurve::OutCubic};
    std::optional<Theme::SpringMotion> m_spring;
    double m_springSettle = 0;
};
